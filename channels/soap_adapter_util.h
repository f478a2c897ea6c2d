#pragma once

#include <string>
#include <string_view>

#include "channels/mms_package.h"
#include "channels/soap_proxy.h"

namespace mervane::soap_adapter {

// Points a SOAP proxy at the HTTP proxy host and the port text read as a decimal number; an
// empty host goes back to a direct connection.
bool ApplyProxy(SoapProxy& proxy, std::string_view host, std::string_view port);

// Waits between the retries of the Imobile adapters.
void Pause(int ms);

// Reads the package just built (the ZIP or the container) into bytes: 0 when read, 4 when its
// size cannot be had, 5 when it cannot be read. On failure the package files are deleted.
int ReadPackageFile(MMSPackage& package, std::string& bytes);

}  // namespace mervane::soap_adapter
