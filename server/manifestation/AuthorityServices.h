#pragma once
// The authority as the server reaches it: the event reception's and the
// distribution's clients over one SOAP transport (server/dfe).
#include <memory>

#include "TAuthority.h"

namespace server {

struct TDfeSettings;

// settings must outlive the services.
std::unique_ptr<TAuthority> MakeAuthorityServices(const TDfeSettings& settings);

}  // namespace server
