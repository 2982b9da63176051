#include "lookup/registry_value.h"

#include <cstring>

namespace tornquil {

std::string ToText(const RegistryValue& value) {
  if (const std::string* text = std::get_if<std::string>(&value))
    return *text;
  if (const std::int32_t* number = std::get_if<std::int32_t>(&value))
    return std::to_string(*number);
  return std::string();
}

namespace {

// The stored bytes up to the first zero byte, or all of them when the
// string was stored without its terminator.
std::string TextOfStoredString(const std::string& stored, DWORD size) {
  const std::size_t length = size < stored.size() ? size : stored.size();
  const void* zero = std::memchr(stored.data(), 0, length);
  return stored.substr(
      0, zero ? static_cast<const char*>(zero) - stored.data() : length);
}

RegistryValue ReadStringValue(HKEY key, const char* name, DWORD size) {
  std::string buffer(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(&buffer[0]),
                       &size) != ERROR_SUCCESS)
    return RegistryValue();
  return TextOfStoredString(buffer, size);
}

RegistryValue ReadIntegerValue(HKEY key, const char* name, DWORD size) {
  std::int32_t number = 0;
  // Anything but exactly four stored bytes is no integer.
  if (size != sizeof number)
    return RegistryValue();
  if (RegQueryValueExA(key, name, nullptr, nullptr,
                       reinterpret_cast<BYTE*>(&number),
                       &size) != ERROR_SUCCESS ||
      size != sizeof number)
    return RegistryValue();
  return number;
}

RegistryValue ReadRootValue(HKEY root, const std::string& key_path,
                            const std::string& value_name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return RegistryValue();
  RegistryValue value = ReadKeyValue(key, value_name);
  RegCloseKey(key);
  return value;
}

}  // namespace

RegistryValue ReadKeyValue(HKEY key, const std::string& value_name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, value_name.c_str(), nullptr, &type, nullptr,
                       &size) != ERROR_SUCCESS)
    return RegistryValue();
  // A value that grows after the probe fails its read below; it is not
  // retried.
  if (type == REG_SZ && size > 0)
    return ReadStringValue(key, value_name.c_str(), size);
  if (type == REG_DWORD)
    return ReadIntegerValue(key, value_name.c_str(), size);
  return RegistryValue();
}

RegistryValue ReadUserValue(const std::string& key_path,
                            const std::string& value_name) {
  return ReadRootValue(HKEY_CURRENT_USER, key_path, value_name);
}

RegistryValue ReadMachineValue(const std::string& key_path,
                               const std::string& value_name) {
  return ReadRootValue(HKEY_LOCAL_MACHINE, key_path, value_name);
}

}  // namespace tornquil
