#include "RestoreRules.h"

#include "StateBlock.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace corvane::state
{
namespace
{
const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };

// The framework's number reader overflows an int on an exponent of more than nine
// significant digits. Such an exponent puts any number far outside every range, as
// 400 does, so each one is shortened to that; the text is otherwise unchanged.
juce::String withShortExponents (const juce::String& text)
{
    const auto in = text.toStdString();
    std::string out;
    bool changed = false;

    for (size_t i = 0; i < in.size();)
    {
        const char c = in[i++];
        out += c;

        if (c != 'e' && c != 'E')
            continue;

        auto end = i < in.size() && (in[i] == '+' || in[i] == '-') ? i + 1 : i;
        auto significant = end;

        while (significant < in.size() && in[significant] == '0')
            ++significant;

        end = significant;

        while (end < in.size() && in[end] >= '0' && in[end] <= '9')
            ++end;

        if (end - significant > 9)
        {
            out.append (in, i, significant - i).append ("400");
            changed = true;
            i = end;
        }
    }

    return changed ? juce::String (juce::CharPointer_UTF8 (out.c_str())) : text;
}
} // namespace

// Fixes the places where the container would not do what a restore must:
// - its number reader has undefined behaviour on over-long exponents (see above);
// - it reads "nan" as a number and would hand NaN to the parameter, which then
//   leaves its range; such a text reads as 0 here, like any text without a number;
// - it resets a parameter that no node names to its default, because the node it
//   appends carries no value. Appending those nodes here, in the container's
//   identifier order and with the current values, keeps the values, and saves
//   then record them.
void prepareRestoredTree (juce::ValueTree& tree, const std::vector<CurrentValue>& parameters)
{
    const auto find = [&parameters] (const juce::String& id)
    { return std::find_if (parameters.begin(), parameters.end(), [&id] (const CurrentValue& p) { return p.id == id; }); };

    juce::StringArray named;

    for (auto child : tree)
    {
        const auto id = child[idProperty].toString();

        if (find (id) == parameters.end())
            continue;

        named.addIfNotAlreadyThere (id);

        if (!child.hasProperty (valueProperty))
            continue;

        if (const auto& value = child[valueProperty]; value.isString())
            child.setProperty (valueProperty, withShortExponents (value.toString()), nullptr);

        if (std::isnan (static_cast<double> (child[valueProperty])))
            child.setProperty (valueProperty, "0", nullptr);
    }

    juce::StringArray unnamed;

    for (const auto& parameter : parameters)
        if (!named.contains (parameter.id))
            unnamed.add (parameter.id);

    std::sort (unnamed.begin(), unnamed.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : unnamed)
    {
        juce::ValueTree node{ "PARAM" };
        node.setProperty (idProperty, id, nullptr);
        node.setProperty (valueProperty, static_cast<double> (find (id)->value), nullptr);
        tree.appendChild (node, nullptr);
    }
}

// Whether a restored tree, with the nodes the restore adds, may become the state:
// - no node may hold two properties of one name, from an element that repeats an
//   attribute (or gives it plain and as "base64:"). XML does not allow that, and
//   the container would read the first while saves keep only the last;
// - written out, it may hold no more markup than a restore accepts, so that every
//   saved block restores again. An element with children is written with two '<'.
bool isRestorable (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending{ root };
    std::vector<const void*> names; // pooled: one name, one address
    std::ptrdiff_t markup = 1;      // the declaration

    while (!pending.empty())
    {
        const auto node = pending.back();
        pending.pop_back();
        names.clear();

        for (int i = 0; i < node.getNumProperties(); ++i)
            names.push_back (node.getPropertyName (i).getCharPointer().getAddress());

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return false;

        markup += node.getNumChildren() > 0 ? 2 : 1;

        if (markup > corvane::state::maxMarkupCharacters)
            return false;

        for (const auto& child : node)
            pending.push_back (child);
    }

    return true;
}
juce::ValueTree restorableTree (const void* data, int sizeInBytes, const StateFormat& format, const std::vector<CurrentValue>& parameters)
{
    const auto xml = readBlock (data, sizeInBytes, format);

    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    prepareRestoredTree (tree, parameters);
    return isRestorable (tree) ? tree : juce::ValueTree();
}
} // namespace corvane::state
