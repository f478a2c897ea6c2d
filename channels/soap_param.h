#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervane {

// One parameter of a SOAP call, in wire order. Strings are GBK text (the envelope carries them
// as UTF-8); a string without a value goes out as xsi:nil. Bytes are sent as base64Binary.
struct SoapParam {
    enum class Type { String, Int, Long, Bytes };

    std::string name;
    Type type = Type::String;
    std::optional<std::string> text;  // String (nullopt = nil) and Bytes
    std::int64_t number = 0;          // Int and Long

    static SoapParam String(std::string name, std::optional<std::string> value) {
        return {std::move(name), Type::String, std::move(value), 0};
    }
    static SoapParam Null(std::string name) { return String(std::move(name), std::nullopt); }
    static SoapParam Int(std::string name, std::int32_t value) {
        return {std::move(name), Type::Int, std::nullopt, value};
    }
    static SoapParam Long(std::string name, std::int64_t value) {
        return {std::move(name), Type::Long, std::nullopt, value};
    }
    static SoapParam Bytes(std::string name, std::string_view bytes) {
        return {std::move(name), Type::Bytes, std::string(bytes), 0};
    }
};

}  // namespace mervane
