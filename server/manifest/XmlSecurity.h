#pragma once
// libxmlsec1 with its OpenSSL engine, started once per process, on first
// use, from whichever thread comes first; every other caller waits for that
// start and sees its outcome. The library's own error printing is turned
// off: each failure is reported by its caller, with the input it concerns.
namespace server {

// Fails with EServerError (XmlSecurityStart) when the library cannot start;
// every later call fails the same way.
void EnsureXmlSecurity();

}  // namespace server
