// Rich text from the catalogues and from the network: any bytes parse, and what they show is
// stable (the shown text, parsed again as markup-free text, shows the same).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/text/RichText.h"
#include "engine/text/TextMeasurer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    eng::RichText r = eng::RichText::parse(in);
    std::string shown = r.plainText();
    (void)r.displayedLength();
    eng::SimpleTextMeasurer m;
    eng::TextFormat f;
    (void)m.measure(r, f, 100);
    if (eng::RichText::plain(shown).plainText() != shown) __builtin_trap();
    return 0;
}
