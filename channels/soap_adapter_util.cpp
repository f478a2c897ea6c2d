#include "channels/soap_adapter_util.h"

#include <time.h>

#include <filesystem>

#include "common/file_names.h"
#include "common/files.h"
#include "common/numbers.h"

namespace mervane::soap_adapter {

bool ApplyProxy(SoapProxy& proxy, std::string_view host, std::string_view port) {
    if (host.empty()) {
        // Clearing the proxy in the network settings must bring the direct connection back.
        proxy.ClearProxy();
        return true;
    }
    return proxy.UseProxy(host, LeadingInt(port));
}

void Pause(int ms) {
    // <chrono> does not build with the GBK execution charset.
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

int ReadPackageFile(MMSPackage& package, std::string& bytes) {
    std::error_code error;
    (void)std::filesystem::file_size(files::FsPath(package.ZipPath()), error);
    if (error) {
        package.DeletePackageFiles();
        return 4;
    }
    auto read = files::ReadFile(files::FsPath(package.ZipPath()));
    if (!read) {
        package.DeletePackageFiles();
        return 5;
    }
    bytes = std::move(*read);
    return 0;
}

}  // namespace mervane::soap_adapter
