#include "AaxTypes.h"

namespace corvane::aax
{
FourCC fourCCFromString (const std::string& code)
{
    if (code.size() != 4)
        return 0;

    char text[5] = { code[0], code[1], code[2], code[3], 0 };
    return fourCC (text);
}

std::string toString (FourCC code)
{
    std::string text (4, ' ');

    for (size_t i = 0; i < 4; ++i)
        text[i] = static_cast<char> ((code >> (8 * (3 - i))) & 0xffu);

    return text;
}

namespace properties
{
ValueKind kindOf (PropertyId id) noexcept
{
    switch (id)
    {
    case manufacturerId:
    case productId:
    case plugInIdNative:
    case plugInIdAudioSuite:
        return ValueKind::code;
    case canBypass:
    case usesClientGui:
    case multiMonoSupport:
    case observesTransportState:
        return ValueKind::boolean;
    default:
        return ValueKind::number;
    }
}

const char* nameOf (PropertyId id) noexcept
{
    switch (id)
    {
    case manufacturerId:
        return "ManufacturerID";
    case productId:
        return "ProductID";
    case plugInIdNative:
        return "PlugInID_Native";
    case plugInIdAudioSuite:
        return "PlugInID_AudioSuite";
    case inputStemFormat:
        return "InputStemFormat";
    case outputStemFormat:
        return "OutputStemFormat";
    case canBypass:
        return "CanBypass";
    case sideChainStemFormat:
        return "SideChainStemFormat";
    case usesClientGui:
        return "UsesClientGUI";
    case multiMonoSupport:
        return "Constraint_MultiMonoSupport";
    case observesTransportState:
        return "ObservesTransportState";
    default:
        return "";
    }
}
} // namespace properties
} // namespace corvane::aax
