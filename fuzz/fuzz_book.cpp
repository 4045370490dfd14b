// The book's pagination: any text, English or Chinese, is cut into pages without a crash or a
// hang, into at least one page; a text without markup loses and doubles nothing over its pages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/backends/desktop/FolderFiles.h"
#include "engine/backends/headless/HeadlessDriver.h"
#include "engine/services/Services.h"
#include "engine/content/ClipLibrary.h"
#include "engine/services/Trace.h"
#include "game/navigation/Book.h"
#include "game/utils/Singleton.h"

namespace {
std::string withoutSpace(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') out += c;
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        eng::setTraceSink([](std::string_view) {});
        eng::Services s;  // the shipped content: the page clip comes from it
        s.files = std::make_shared<eng::FolderFiles>(eng::desktopContentRoot(DH_CONTENT_DIR));
        eng::installServices(s);
        eng::ClipLibrary::shared();
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 8192) return 0;  // the catalogue's texts are a few pages
    const bool chinese = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    eng::HeadlessDriver driver;
    game::resetAllSingletons();
    auto book = std::make_shared<game::Book>();
    book->addTextPages(text, chinese);
    if (book->pageCount() < 1 || size_t(book->pageCount()) > text.size() + 1) __builtin_trap();
    bool plain = text.find_first_of("<>&") == std::string::npos;
    for (char c : text)
        if ((unsigned char)c < 0x20 || (unsigned char)c >= 0x80) plain = false;  // plain ASCII only
    if (plain) {
        std::string joined;
        for (int i = 0; i < book->pageCount(); ++i) joined += book->pageText(i);
        if (withoutSpace(joined) != withoutSpace(text)) __builtin_trap();
    }
    game::resetAllSingletons();
    return 0;
}
