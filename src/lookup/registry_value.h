// Reading one value out of the registry, read-only and never failing
// outwards: whatever goes wrong, the caller gets an empty RegistryValue.
#ifndef TORNQUIL_LOOKUP_REGISTRY_VALUE_H_
#define TORNQUIL_LOOKUP_REGISTRY_VALUE_H_

#include <cstdint>
#include <string>
#include <variant>

#include "platform/platform.h"

namespace tornquil {

// Empty, a text (bytes in the 8-bit code page) or a 32-bit signed integer.
using RegistryValue = std::variant<std::monostate, std::string, std::int32_t>;

// Empty gives "", a text itself, an integer its decimal digits.
std::string ToText(const RegistryValue& value);

// Reads |value_name| ("" for the unnamed value) from the open |key|.
// Handles REG_SZ and REG_DWORD; every other type gives the empty value.
RegistryValue ReadKeyValue(HKEY key, const std::string& value_name);

// Open |key_path| under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE for reading,
// read |value_name| and close the key again.
RegistryValue ReadUserValue(const std::string& key_path,
                            const std::string& value_name);
RegistryValue ReadMachineValue(const std::string& key_path,
                               const std::string& value_name);

}  // namespace tornquil

#endif  // TORNQUIL_LOOKUP_REGISTRY_VALUE_H_
