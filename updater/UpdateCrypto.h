// SHA-256 and Ed25519 over OpenSSL, for checking that a downloaded package is the
// one the publisher signed.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct evp_md_ctx_st;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    bool IsValid() const { return m_ok; }
    void Update(const char* data, qint64 size);
    void Update(const QByteArray& data) { Update(data.constData(), data.size()); }
    // Lower-case hex digest; empty when the hash failed. Ends the computation.
    QByteArray FinalHex();

private:
    struct CtxFree {
        void operator()(evp_md_ctx_st* ctx) const;
    };
    std::unique_ptr<evp_md_ctx_st, CtxFree> m_ctx;
    bool m_ok = false;
};

// Lower-case hex digest of a file; empty when it cannot be read.
QByteArray Sha256FileHex(const QString& path);

// Writes a new key pair as PEM files (private key mode 0600).
bool GenerateEd25519KeyPair(const QString& privatePemPath, const QString& publicPemPath, QString* error = nullptr);
// 64-byte signature of message; empty on failure.
QByteArray SignEd25519(const QString& privatePemPath, const QByteArray& message);
// True only for a valid signature by the public key in the PEM file.
bool VerifyEd25519(const QString& publicPemPath, const QByteArray& message, const QByteArray& signature);
