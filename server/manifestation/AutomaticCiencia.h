#pragma once
// The automatic Ciência da Operação: for the companies that want it, a
// 210210 for every note the distribution brought as a summary alone, so
// that the whole note follows on the next fetch. Each sending is logged,
// and the sender audits its lots.
#include <string>

#include "TManifestationSender.h"

namespace server {

// Sends it for what the store holds now, in the name of operatorLogin; a
// company and IE that fails is logged and the others go on. Returns how
// many notes were sent.
std::size_t SendAutomaticCiencia(TStore& store, TManifestationSender& sender, const std::string& operatorLogin);

}  // namespace server
