#pragma once
// Checks authored clips against what the game relies on.
//
// The contracts are data (content/contracts.xml, described in content/FORMAT.md): per clip,
// clip-name pattern or set of clips the game knows, the labels, the frames that stop or send
// events, the named children and their kinds, per-language frames; and the screen sort of a
// clip, whose rules the game registers (ContentRules.h) together with what its code implies of
// the clips of its sets.
// Every problem the library met while loading (broken files, missing symbols or art) is a
// violation too.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ClipLibrary.h"

namespace eng {

struct Violation {
    std::string clip;  // the clip, or the file:line of a loading problem
    std::string rule;
};

struct CheckReport {
    std::vector<Violation> violations;
    int clips = 0;                          // clip definitions in the library
    int artFiles = 0;
    int contracts = 0;                      // contracts read
    std::vector<std::string> pending;       // contracted clips not authored yet
    bool ok() const { return violations.empty(); }
    std::string summary() const;            // one line
};

// Checks a loaded library against a contracts document (its text; `file` names it in reports).
// A lazy library is built in full first.
CheckReport checkContent(const ClipLibrary& library, std::string_view contractsXml, const std::string& file);

// Loads the content those files hold (clips/, art/) and checks it against their contracts
// file, contracts.xml unless another path of theirs is named.
CheckReport checkContentFiles(std::shared_ptr<const Files> files, std::string_view contractsPath = {});

// The same for a content folder of the platform (opened through the installed files service),
// by default against the folder's contracts.xml.
CheckReport checkContentFolder(const std::filesystem::path& root, const std::filesystem::path& contracts = {});

// Whether a name matches a pattern with * (any run) and ? (one character).
bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace eng
