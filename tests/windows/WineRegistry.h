// The registry of the tests' Wine prefix, read as `reg query` lists it.
#pragma once

#include <map>
#include <string>

namespace support
{

// The values of the key, name to value as reg prints it ("0x21" for a DWORD); empty when
// there is no such key.
std::map<std::string, std::string> RegistryValues(const std::string& key);
bool RegistryKeyExists(const std::string& key);

} // namespace support
