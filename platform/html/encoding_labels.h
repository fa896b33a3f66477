// The encodings browsers read pages in, by the labels a page or its server may name them with
// ("windows-1251", "cp1251", "x-cp1251" are one encoding): the labels browsers know, each read
// without case and without the blanks around it. A label browsers do not know names nothing.
#pragma once

#include <string_view>

namespace vl::html::detail {

// How an encoding's bytes become text.
enum class Decoder {
    Utf8,
    Utf16LittleEndian,
    Utf16BigEndian,
    Windows1252,  // our own table, which maps every byte (the converter leaves five out)
    SingleByte,   // the Encoding Standard's index of the encoding (single_byte_indexes.h)
    UserDefined,  // bytes past ASCII become U+F780 and on
    Replacement,  // encodings browsers refuse to read: the whole page is one U+FFFD
    // The encodings of more than one byte a character (multi_byte_decoders.h).
    Gb18030,  // gb18030 and GBK
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
};

struct Encoding {
    std::string_view name;  // as browsers name it: "UTF-8", "windows-1251", "Shift_JIS"
    Decoder decoder;
};

// The encoding a label names, or null.
const Encoding* EncodingOfLabel(std::string_view label);

// The encodings the decision falls back to.
const Encoding& Utf8Encoding();
const Encoding& Windows1252Encoding();

}  // namespace vl::html::detail
