#pragma once
// The attribute schema of clip files: which attributes each element takes, so that a misspelt
// attribute is reported rather than ignored.
#include <set>
#include <string_view>

namespace eng::clipfile {

using Names = std::set<std::string_view>;
extern const Names kPlacement;
extern const Names kClipBody;
extern const Names kTextAttrs;
extern const Names kShapeAttrs;
extern const Names kArtAttrs;
extern const Names kTimelineElements;

}  // namespace eng::clipfile
