#pragma once

#include "StandinServer.h"

#include <juce_core/juce_core.h>

namespace standin
{
// A certificate for 127.0.0.1 and its key, made with the openssl program in a fresh private folder
// that is removed again with this object. Clients trust it by taking the certificate file as their
// CA bundle (for curl: CURL_CA_BUNDLE).
class SelfSignedCertificate
{
public:
    SelfSignedCertificate(); // throws std::runtime_error when openssl fails
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    juce::File certificateFile() const { return folder.getChildFile("certificate.pem"); }
    juce::File privateKeyFile() const { return folder.getChildFile("private-key.pem"); }
    StandinServer::TlsFiles tlsFiles() const { return {certificateFile(), privateKeyFile()}; }

private:
    juce::File folder;
};
} // namespace standin
