#pragma once

namespace corvane::state
{
// What a plug-in's saved tree is: the root's name (compared without regard to case
// when reading) and the version the root carries in its "version" attribute. Version
// 0 is a tree with no version: Corvane's, which never had one and never will, as
// sessions and presets keep its blocks.
struct StateFormat
{
    const char* rootType;
    int version;
};

inline constexpr StateFormat corvaneFormat{ "PARAMETERS", 0 };
} // namespace corvane::state
