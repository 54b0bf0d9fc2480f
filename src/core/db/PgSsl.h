#pragma once

#include <QString>

// How the connection to PostgreSQL is encrypted, named as libpq names its sslmode values.
enum class SslMode {
    Disable, // never encrypted
    Prefer, // encrypted when the server offers it
    Require, // encrypted or no connection; the server's certificate is not checked
    VerifyCa, // as Require, and the certificate must come from the chosen root certificate
    VerifyFull, // as VerifyCa, and the certificate must name the server as it is written
};

// Encryption settings of the PostgreSQL connection: names, libpq connect options and what a
// failure of the encryption means to the operator.
namespace PgSsl {

// The libpq name of the mode, as written in Config.ini and on the setup tool's command line.
QString modeName(SslMode mode);
// Reads a libpq mode name regardless of letter case and surrounding blanks; false for any other.
bool modeFromName(const QString& name, SslMode* mode);
// Whether the mode checks the server's certificate against a root certificate file.
bool verifiesServer(SslMode mode);

// Empty when the root certificate path can be handed to the driver unchanged; otherwise why
// not, for the operator.
QString rootCertProblem(const QString& path);

// The connect options for the mode: the root certificate is passed only to the modes that
// verify the server. False, options untouched, when the path cannot be passed (see above).
bool connectOptions(SslMode mode, const QString& rootCert, QString* options, QString* error);

// The operator's explanation of a failed connection the encryption settings caused, with what
// to do about it; empty when the driver's text tells of some other failure.
QString explainFailure(const QString& driverText);

} // namespace PgSsl
