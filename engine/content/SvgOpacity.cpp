#include "engine/content/SvgOpacity.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/text/Decimal.h"

namespace eng {

namespace {

std::string_view localName(const pugi::xml_node& n) {
    std::string_view s = n.name();
    if (auto c = s.find(':'); c != std::string_view::npos) s = s.substr(c + 1);
    return s;
}

std::string_view trim(std::string_view t) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!t.empty() && space(t.front())) t.remove_prefix(1);
    while (!t.empty() && space(t.back())) t.remove_suffix(1);
    return t;
}

// A number as an opacity is written: "0.5" or "50%"; nothing for anything else.
std::optional<double> share(std::string_view s) {
    s = trim(s);
    bool percent = !s.empty() && s.back() == '%';
    if (percent) s.remove_suffix(1);
    double v = 0;
    if (!readDecimal(s, v) || !std::isfinite(v)) return std::nullopt;
    return std::clamp(percent ? v / 100 : v, 0.0, 1.0);
}

// The declarations of a style attribute, in order, trimmed.
std::vector<std::pair<std::string_view, std::string_view>> declarations(std::string_view style) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    size_t pos = 0;
    while (pos < style.size()) {
        size_t end = std::min(style.find(';', pos), style.size());
        std::string_view decl = style.substr(pos, end - pos);
        pos = end + 1;
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        out.emplace_back(trim(decl.substr(0, colon)), trim(decl.substr(colon + 1)));
    }
    return out;
}

// A property as the element itself sets it: its style's declaration, else its attribute.
std::optional<std::string> own(const pugi::xml_node& n, const char* name) {
    if (const char* style = n.attribute("style").value(); *style) {
        std::optional<std::string> found;
        for (auto& [k, v] : declarations(style))
            if (k == name) found = std::string(v);  // the last one counts
        if (found) return found;
    }
    if (pugi::xml_attribute a = n.attribute(name)) return std::string(trim(a.value()));
    return std::nullopt;
}

// The property's value on the element, inherited from its ancestors when it sets none.
std::string inherited(pugi::xml_node n, const char* name, std::string_view byDefault) {
    for (; n && n.type() == pugi::node_element; n = n.parent())
        if (auto v = own(n, name); v && *v != "inherit") return *v;
    return std::string(byDefault);
}

void setOwn(pugi::xml_node n, const char* name, const std::string& value) {
    pugi::xml_attribute style = n.attribute("style");
    auto decls = declarations(style.value());
    bool inStyle = std::any_of(decls.begin(), decls.end(), [&](auto& d) { return d.first == name; });
    if (!inStyle) {
        pugi::xml_attribute a = n.attribute(name);
        (a ? a : n.append_attribute(name)).set_value(value.c_str());
        return;
    }
    std::string out;
    for (auto& [k, v] : decls) {
        if (!out.empty()) out += ';';
        out += std::string(k) + ':' + (k == name ? value : std::string(v));
    }
    style.set_value(out.c_str());
}

void removeOwn(pugi::xml_node n, const char* name) {
    while (pugi::xml_attribute a = n.attribute(name)) n.remove_attribute(a);
    pugi::xml_attribute style = n.attribute("style");
    if (!style) return;
    std::string out;
    for (auto& [k, v] : declarations(style.value()))
        if (k != name) out += (out.empty() ? "" : ";") + std::string(k) + ':' + std::string(v);
    if (out.empty()) n.remove_attribute(style);
    else style.set_value(out.c_str());
}

bool setsNothing(const std::optional<std::string>& v) { return !v || *v == "none"; }

class Folder {
public:
    explicit Folder(pugi::xml_node root) {
        // What a <use> draws inherits from the <use>, not from its ancestors; and a style
        // sheet sets properties this does not read.
        std::vector<pugi::xml_node> stack{root};
        while (!stack.empty()) {
            pugi::xml_node n = stack.back();
            stack.pop_back();
            if (localName(n) == "style") styleSheet_ = true;
            if (localName(n) == "use")
                for (const char* attr : {"href", "xlink:href"}) {
                    std::string_view ref = n.attribute(attr).value();
                    if (!ref.empty() && ref.front() == '#') used_.insert(std::string(ref.substr(1)));
                }
            for (auto c : n.children())
                if (c.type() == pugi::node_element) stack.push_back(c);
        }
    }

    int run(pugi::xml_node root) {
        if (styleSheet_) return 0;
        int folded = 0;
        std::vector<pugi::xml_node> stack{root};
        while (!stack.empty()) {
            pugi::xml_node n = stack.back();
            stack.pop_back();
            if (opacity(n) && foldable(n) && inPlainContext(n)) folded += fold(n, 1);
            for (auto c : n.children())
                if (c.type() == pugi::node_element) stack.push_back(c);
        }
        return folded;
    }

private:
    // The element's own opacity when it is below 1 (and can be read).
    static std::optional<double> opacity(const pugi::xml_node& n) {
        auto v = own(n, "opacity");
        if (!v) return std::nullopt;
        auto s = share(*v);
        return s && *s < 1 ? s : std::nullopt;
    }

    static bool isShape(std::string_view name) {
        return name == "rect" || name == "circle" || name == "ellipse" || name == "line" || name == "polyline" ||
               name == "polygon" || name == "path" || name == "text";
    }

    // Drawn as itself, without a picture of its own for anything but its opacity.
    static bool plain(const pugi::xml_node& n) {
        for (const char* p : {"filter", "mask", "clip-path"})
            if (!setsNothing(own(n, p))) return false;
        return true;
    }

    // The only element child of a group, or nothing.
    static pugi::xml_node onlyChild(const pugi::xml_node& g) {
        pugi::xml_node only;
        for (auto c : g.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!trim(c.value()).empty()) return {};
            } else if (c.type() == pugi::node_element) {
                if (only) return {};
                only = c;
            }
        }
        return only;
    }

    // "fill" or "stroke" when the shape paints that alone; nothing otherwise.
    static const char* paintsOnly(const pugi::xml_node& n) {
        std::string_view name = localName(n);
        if (name == "text") {
            for (auto c : n.children())
                if (c.type() == pugi::node_element) return nullptr;
        }
        if (name != "text")
            for (const char* m : {"marker", "marker-start", "marker-mid", "marker-end"})
                if (inherited(n, m, "none") != "none") return nullptr;
        const bool fill = name != "line" && inherited(n, "fill", "black") != "none";
        bool stroke = inherited(n, "stroke", "none") != "none";
        if (stroke) {
            double width = 1;
            if (readDecimal(trim(inherited(n, "stroke-width", "1")), width) && width == 0) stroke = false;
        }
        if (fill == stroke) return nullptr;
        return fill ? "fill" : "stroke";
    }

    bool foldable(const pugi::xml_node& n) const {
        if (!plain(n)) return false;
        std::string_view name = localName(n);
        if (name == "g") {
            pugi::xml_node c = onlyChild(n);
            return c && foldable(c);
        }
        if (!isShape(name)) return false;
        const char* paint = paintsOnly(n);
        if (!paint) return false;
        return bool(share(inherited(n, (std::string(paint) + "-opacity").c_str(), "1")));
    }

    // Not inside what is drawn elsewhere, where it inherits from somewhere else.
    bool inPlainContext(pugi::xml_node n) const {
        for (; n && n.type() == pugi::node_element; n = n.parent()) {
            std::string_view name = localName(n);
            if (name == "defs" || name == "symbol" || name == "clipPath" || name == "mask" || name == "pattern" ||
                name == "marker" || name == "switch")
                return false;
            if (auto id = n.attribute("id"); id && used_.count(id.value())) return false;
        }
        return true;
    }

    // Takes the element's opacity, times what its group passed down, off the element: into its
    // only child's for a group, into the opacity of its paint for a shape. Answers the count of
    // opacities taken off.
    static int fold(pugi::xml_node n, double passed) {
        auto own = opacity(n);
        const double alpha = passed * own.value_or(1);
        int folded = own ? 1 : 0;
        removeOwn(n, "opacity");
        if (localName(n) == "g") return folded + fold(onlyChild(n), alpha);
        const std::string property = std::string(paintsOnly(n)) + "-opacity";
        const double before = share(inherited(n, property.c_str(), "1")).value_or(1);
        setOwn(n, property.c_str(), formatDecimal(alpha * before));
        return folded;
    }

    std::unordered_set<std::string> used_;
    bool styleSheet_ = false;
};

}  // namespace

int foldOpacities(pugi::xml_node root) { return Folder(root).run(root); }

}  // namespace eng
