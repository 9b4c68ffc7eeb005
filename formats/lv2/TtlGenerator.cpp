// Writes a plug-in's LV2 bundle's manifest.ttl, dsp.ttl and presets.ttl from its
// parameter table, the port layout and its presets (Lv2Description.h). It never loads the plug-in: the
// presets' saved states come from the engine's own copy of the parameters, which
// saves what the plug-in saves. A cross build runs it through its emulator.
//
// Usage: corvane-lv2-ttl BUNDLE_FOLDER BINARY_FILE_NAME
#include "Lv2InlineDisplay.h"
#include "Lv2Ports.h"
#include "ParameterText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace
{
using namespace corvane;
using namespace corvane::lv2;

// A Turtle decimal: always with a point, so readers take it as a number with a
// fraction rather than an integer.
std::string decimal (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.precision (9);
    out << value;
    auto text = out.str();

    if (text.find_first_of (".e") == std::string::npos)
        text += ".0";

    return text;
}

// The LV2 unit of a unit as the parameter table writes it (none for a plain number).
std::string lv2Unit (const std::string& unit)
{
    if (unit == "%")
        return "units:pc";
    if (unit == "ms")
        return "units:ms";
    if (unit == "dB")
        return "units:db";
    if (unit == "Hz")
        return "units:hz";
    if (unit == "dBFS")
        return std::string ("<") + product::identity::lv2Uri + ":dBFS>";
    return {};
}

bool usesUnit (const std::string& unit)
{
    for (const auto& info : product::parameterTable)
        if (unit == info.unit)
            return true;
    return false;
}

bool usesLabels()
{
    for (size_t i = 0; i < product::numParameters; ++i)
        if (product::valueLabels (i).count > 0)
            return true;
    return false;
}

std::string escaped (const std::string& text)
{
    std::string out;

    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }

    return out;
}

// A factory preset's address: its name in lower case, words joined by hyphens.
std::string presetUri (const FactoryPreset& preset)
{
    std::string slug;

    for (const char c : preset.name)
        slug += c == ' ' ? '-' : static_cast<char> (std::tolower (static_cast<unsigned char> (c)));

    return std::string (product::identity::lv2Uri) + ":preset:" + slug;
}

// The ports of a preset's parameters, as the last statement of a preset.
void writePortValues (std::ostream& out, const std::vector<float>& values)
{
    out << "    lv2:port ";

    for (size_t i = 0; i < product::parameterTable.size(); ++i)
        out << (i == 0 ? "[\n" : " , [\n") << "        lv2:symbol \"" << product::parameterTable[i].id << "\" ;\n"
            << "        pset:value " << decimal (values[i]) << "\n    ]";
}

std::string manifest (const std::string& binary)
{
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n"
        << "<" << product::identity::lv2Uri << ">\n"
        << "    a lv2:Plugin ;\n"
           "    lv2:binary <"
        << binary << "> ;\n"
        << "    rdfs:seeAlso <dsp.ttl> ;\n"
        << "    ui:ui <" << lv2::uiUri() << "> .\n\n";

    // The editor, embedded in a window of the host's and kept going by its idle
    // calls, drawn at the scale the host names at the start and later. A resizable
    // one takes the host's sizes through ui:resize; a fixed one says the user may not.
    out << "<" << lv2::uiUri() << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:binary <" << binary << "> ;\n"
        << "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , " << (product::resizableEditor ? "" : "ui:noUserResize , ")
        << "<http://lv2plug.in/ns/ext/instance-access> , opts:options , urid:map ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface , opts:interface" << (product::resizableEditor ? " , ui:resize" : "") << " .\n\n";

    // The one program, at the defaults, under the name and address the framework's
    // client gave it, so that hosts keep listing it and sessions naming it find it.
    std::vector<float> defaults;
    for (const auto& info : product::parameterTable)
        defaults.push_back (info.defaultValue);

    out << "<" << product::identity::lv2Uri << ":preset1>\n"
        << "    a pset:Preset ;\n"
        << "    lv2:appliesTo <" << product::identity::lv2Uri << "> ;\n"
        << "    rdfs:label \"" << escaped (product::programName) << "\" ;\n";
    writePortValues (out, defaults);
    out << " .\n";

    // The factory presets, described in full in presets.ttl.
    for (const auto& preset : product::factoryPresets())
        out << "\n<" << presetUri (preset) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << product::identity::lv2Uri << "> ;\n"
            << "    rdfs:label \"" << escaped (preset.name) << "\" ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n";

    return out.str();
}

// Each factory preset with its ports' values and the state the plug-in restores
// from it (the saved-state block under the plug-in's state key, as its save
// writes it), so that hosts which apply only one of the two get the same values.
std::string presets()
{
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

    // The state key is a property of ours: described, so that validators know it.
    out << "<" << lv2::stateKey() << ">\n"
        << "    a rdf:Property ;\n"
        << "    rdfs:label \"saved state\" ;\n"
        << "    rdfs:comment \"The plug-in's saved-state block, in the framework's base64 text.\" ;\n"
        << "    rdfs:range xsd:string .\n";

    for (const auto& preset : product::factoryPresets())
    {
        out << "\n<" << presetUri (preset) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << product::identity::lv2Uri << "> ;\n"
            << "    rdfs:label \"" << escaped (preset.name) << "\" ;\n"
            << "    rdfs:comment \"" << escaped (preset.description) << "\" ;\n"
            << "    state:state [\n"
            << "        <" << lv2::stateKey() << "> \"" << preset.state.toBase64Encoding().toStdString() << "\"\n"
            << "    ] ;\n";
        writePortValues (out, preset.values);
        out << " .\n";
    }

    return out.str();
}

std::string dsp()
{
    const std::string uri = product::identity::lv2Uri;
    std::ostringstream out;
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
           "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
        << (usesLabels() ? "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n" : "")
        << (usesLabels() || usesUnit ("dBFS") ? "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n" : "")
        << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

    // Ardour's inline display, described so that validators know its kinds.
    if (product::hasInlineDisplay)
        out << "<" << lv2::inlineDisplayInterfaceUri << ">\n    a lv2:ExtensionData .\n\n"
            << "<" << lv2::inlineDisplayQueueDrawUri << ">\n    a lv2:Feature .\n\n";

    // Units LV2's vocabulary lacks, described in full.
    if (usesUnit ("dBFS"))
        out << "<" << uri << ":dBFS>\n"
            << "    a units:Unit ;\n"
            << "    rdfs:label \"decibels relative to full scale\" ;\n"
            << "    units:symbol \"dBFS\" ;\n"
            << "    units:render \"%f dBFS\" .\n\n";

    // The two stereo groups, so that hosts pair the channels.
    for (const bool input : { true, false })
        out << "<" << uri << ":" << (input ? "input_group_1" : "output_group_1") << ">\n"
            << "    a pg:StereoGroup , " << (input ? "pg:InputGroup" : "pg:OutputGroup") << " ;\n"
            << "    lv2:symbol \"" << (input ? "input_group_1" : "output_group_1") << "\" ;\n"
            << "    lv2:name \"" << (input ? "Input" : "Output") << "\" .\n\n";

    out << "<" << uri << ">\n"
        << "    a lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;\n"
        << "    doap:name \"" << escaped (product::identity::productName) << "\" ;\n"
        << "    doap:maintainer [ foaf:name \"" << escaped (product::identity::companyName) << "\" ] ;\n"
        << "    lv2:minorVersion " << product::minorVersion << " ;\n"
        << "    lv2:microVersion " << product::microVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options"
        << (product::hasInlineDisplay ? std::string (" , <") + lv2::inlineDisplayQueueDrawUri + ">" : std::string()) << " ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface"
        << (product::hasInlineDisplay ? std::string (" , <") + lv2::inlineDisplayInterfaceUri + ">" : std::string()) << " ;\n"
        << "    pg:mainInput <" << uri << ":input_group_1> ;\n"
        << "    pg:mainOutput <" << uri << ":output_group_1> ;\n"
        << "    lv2:port ";

    std::uint32_t index = 0;
    const auto beginPort = [&out, &index] (const char* kind)
    {
        out << (index == 0 ? "[\n" : " , [\n") << "        a " << kind << " ;\n"
            << "        lv2:index " << index << " ;\n";
        ++index;
    };

    for (const auto& port : lv2::audioPorts)
    {
        beginPort (port.isInput ? "lv2:AudioPort , lv2:InputPort" : "lv2:AudioPort , lv2:OutputPort");
        out << "        lv2:symbol \"" << port.symbol << "\" ;\n"
            << "        lv2:name \"" << port.name << "\" ;\n"
            << "        pg:group <" << uri << ":" << (port.isInput ? "input_group_1" : "output_group_1") << "> ;\n"
            << "        lv2:designation pg:" << port.channel << "\n    ]";
    }

    // The event ports the framework's client had, kept at their indices; nothing
    // reads or writes events.
    for (const bool input : { true, false })
    {
        beginPort (input ? "lv2:InputPort , atom:AtomPort" : "lv2:OutputPort , atom:AtomPort");
        out << "        atom:bufferType atom:Sequence ;\n"
            << "        lv2:symbol \"" << (input ? lv2::eventInputSymbol : lv2::eventOutputSymbol) << "\" ;\n"
            << "        lv2:name \"" << (input ? "In" : "Out") << "\" ;\n"
            << "        lv2:portProperty lv2:connectionOptional\n    ]";
    }

    beginPort ("lv2:ControlPort , lv2:OutputPort");
    out << "        lv2:symbol \"" << lv2::latencySymbol << "\" ;\n"
        << "        lv2:name \"Latency\" ;\n"
        << "        lv2:designation lv2:latency ;\n"
        << "        lv2:minimum 0 ;\n"
        << "        lv2:maximum " << product::maximumLatency << " ;\n"
        << "        lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
        << "        units:unit units:frame\n    ]";

    for (const bool freeWheeling : { true, false })
    {
        beginPort ("lv2:ControlPort , lv2:InputPort");
        out << "        lv2:symbol \"" << (freeWheeling ? lv2::freeWheelingSymbol : lv2::enabledSymbol) << "\" ;\n"
            << "        lv2:name \"" << (freeWheeling ? "Free Wheeling" : "Enabled") << "\" ;\n"
            << "        lv2:designation " << (freeWheeling ? "lv2:freeWheeling" : "lv2:enabled") << " ;\n"
            << "        lv2:default " << (freeWheeling ? "0.0" : "1.0") << " ;\n"
            << "        lv2:minimum 0.0 ;\n"
            << "        lv2:maximum 1.0 ;\n"
            << "        lv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI\n    ]";
    }

    // Added after the framework's ports, and optional, as a new version may add them.
    for (const auto& info : product::parameterTable)
    {
        const auto labels = product::valueLabels (static_cast<size_t> (&info - product::parameterTable.data()));
        beginPort ("lv2:ControlPort , lv2:InputPort");
        out << "        lv2:symbol \"" << info.id << "\" ;\n"
            << "        lv2:name \"" << escaped (info.name) << "\" ;\n"
            << "        lv2:default " << decimal (info.defaultValue) << " ;\n"
            << "        lv2:minimum " << decimal (info.minimum) << " ;\n"
            << "        lv2:maximum " << decimal (info.maximum) << " ;\n"
            << "        lv2:portProperty lv2:connectionOptional";

        // An on/off switch is a toggle; a switch whose every position has a name, a
        // list of those; other whole steps (milliseconds, hertz) whole numbers.
        const bool everyStepNamed = info.interval == 1.0f && labels.count == static_cast<size_t> (info.maximum - info.minimum) + 1;

        if (everyStepNamed && labels.count == 2)
            out << " , lv2:toggled";
        else if (everyStepNamed)
            out << " , lv2:integer , lv2:enumeration";
        else if (info.interval == 1.0f)
            out << " , lv2:integer";

        if (const auto unit = lv2Unit (info.unit); !unit.empty())
            out << " ;\n        units:unit " << unit;

        if (labels.count > 0 && !(everyStepNamed && labels.count == 2))
        {
            out << " ;\n        lv2:scalePoint ";

            for (const auto& label : labels)
                out << (&label == labels.begin() ? "[\n" : " , [\n") << "            rdfs:label \"" << escaped (label.label) << "\" ;\n"
                    << "            rdf:value " << decimal (label.value) << "\n        ]";
        }

        out << "\n    ]";
    }

    out << " .\n";

    if (index != lv2::numPorts)
        throw std::logic_error ("the port layout and the description disagree");

    return out.str();
}

bool write (const std::string& path, const std::string& text)
{
    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();

    if (!file)
        std::cerr << "corvane-lv2-ttl: cannot write " << path << "\n";

    return static_cast<bool> (file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "Usage: corvane-lv2-ttl BUNDLE_FOLDER BINARY_FILE_NAME\n";
        return 2;
    }

    const std::string folder = argv[1];
    return write (folder + "/manifest.ttl", manifest (argv[2])) && write (folder + "/dsp.ttl", dsp()) &&
                   write (folder + "/presets.ttl", presets())
               ? 0
               : 1;
}
