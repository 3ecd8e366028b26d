#include "SelfSignedCertificate.h"

#include "QuietProcess.h"

#include <stdexcept>
#include <sys/stat.h>

namespace standin
{
SelfSignedCertificate::SelfSignedCertificate()
    : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                 .getNonexistentChildFile("kavo-standin-certificate", {}, false))
{
    // Mode 0700 keeps the folder that holds the private key open to its owner only; a failure here
    // throws before openssl runs.
    if (!folder.createDirectory() || ::chmod(folder.getFullPathName().toRawUTF8(), 0700) != 0)
        throw std::runtime_error("cannot create the certificate folder");

    // "-noenc" writes the key without a passphrase, so the server can load it without prompting.
    // The certificate is valid for two days, and its subjectAltName IP entry is what lets clients
    // verify it for 127.0.0.1.
    const auto result = runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-noenc", "-days", "2", "-subj",
                                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                    privateKeyFile().getFullPathName().toStdString(), "-out",
                                    certificateFile().getFullPathName().toStdString()});
    // A zero exit status is not enough on its own: both files must also exist.
    if (result != 0 || !certificateFile().existsAsFile() || !privateKeyFile().existsAsFile())
    {
        // The folder is removed here because the destructor does not run for a constructor that
        // throws.
        folder.deleteRecursively();
        throw std::runtime_error("openssl could not make a certificate");
    }
}

SelfSignedCertificate::~SelfSignedCertificate()
{
    folder.deleteRecursively();
}
} // namespace standin
