/*
 * Hashes data and files with SHA-256, and creates, signs with and checks against Ed25519 keys kept
 * as PEM files. Signing and verifying load their key through one function that refuses other key
 * types. OpenSSL objects are owned by smart pointers, so the many early returns release them. A
 * hash object takes any number of updates and then one final call; a failure on the way sticks and
 * ends in an empty digest.
 */
#include "updater/UpdateCrypto.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Key files are small; anything larger is not one of ours.
constexpr qint64 kMaxKeyFile = 16 * 1024;

// An unreadable, oversized or empty file gives the same empty result, and the size is checked
// before reading so that a wrong path cannot pull a huge file into memory.
QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxKeyFile) return {};
    return f.readAll();
}

PkeyPtr LoadKey(const QString& path, bool isPrivate)
{
    const QByteArray pem = ReadSmallFile(path);
    if (pem.isEmpty()) return {};
    // The BIO reads the bytes of pem in place, so pem must outlive it; declared first, it is
    // destroyed last.
    BioPtr bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio) return {};
    PkeyPtr key(isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                          : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // The PEM readers accept other key types too: an RSA key would parse and is turned away here.
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return {};
    return key;
}

QByteArray BioContents(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? QByteArray(data, qsizetype(n)) : QByteArray();
}

// Nothing appears under path before commit, so a failed write leaves an existing file as it was.
// The mode is set before commit, so a private key never has its final name with wider permissions.
bool WriteFile(const QString& path, const QByteArray& bytes, QFile::Permissions perms)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    if (!f.setPermissions(perms)) return false;
    return f.commit();
}

} // namespace

void Sha256::CtxFree::operator()(evp_md_ctx_st* ctx) const
{
    EVP_MD_CTX_free(ctx);
}

Sha256::Sha256() : m_ctx(EVP_MD_CTX_new())
{
    m_ok = m_ctx && EVP_DigestInit_ex(m_ctx.get(), EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() = default;

void Sha256::Update(const char* data, qint64 size)
{
    // After a failure or a finished digest m_ok is false and further data is ignored; sizes of
    // zero or less change nothing.
    if (m_ok && size > 0) m_ok = EVP_DigestUpdate(m_ctx.get(), data, size_t(size)) == 1;
}

QByteArray Sha256::FinalHex()
{
    if (!m_ok) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    m_ok = EVP_DigestFinal_ex(m_ctx.get(), digest, &length) == 1;
    if (!m_ok) return {};
    // A second call therefore returns an empty array, and IsValid is false after success as well.
    m_ok = false; // finished
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray Sha256FileHex(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    Sha256 hash;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 16);
        // An empty read before the end is an error; going on would give the digest of only part of
        // the file.
        if (chunk.isEmpty()) return {};
        hash.Update(chunk);
    }
    return hash.FinalHex();
}

bool GenerateEd25519KeyPair(const QString& privatePemPath, const QString& publicPemPath, QString* error)
{
    auto fail = [error](const char* text) {
        if (error) *error = QString::fromLatin1(text);
        return false;
    };
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1) return fail("key generation unavailable");
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_keygen(ctx.get(), &raw) != 1) return fail("key generation failed");
    PkeyPtr key(raw);

    BioPtr priv(BIO_new(BIO_s_mem()));
    BioPtr pub(BIO_new(BIO_s_mem()));
    if (!priv || !pub) return fail("out of memory");
    if (PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
        return fail("cannot encode the keys");
    if (!WriteFile(privatePemPath, BioContents(priv.get()), QFile::ReadOwner | QFile::WriteOwner))
        return fail("cannot write the private key");
    if (!WriteFile(publicPemPath, BioContents(pub.get()),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        return fail("cannot write the public key");
    return true;
}

QByteArray SignEd25519(const QString& privatePemPath, const QByteArray& message)
{
    PkeyPtr key = LoadKey(privatePemPath, true);
    if (!key) return {};
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest argument has to stay null.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return {};
    size_t length = 0;
    const auto* msg = reinterpret_cast<const unsigned char*>(message.constData());
    // The first call, without a buffer, only asks for the length; the second one signs.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, msg, size_t(message.size())) != 1) return {};
    QByteArray signature(qsizetype(length), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, msg,
                       size_t(message.size())) != 1)
        return {};
    signature.resize(qsizetype(length));
    return signature;
}

bool VerifyEd25519(const QString& publicPemPath, const QByteArray& message, const QByteArray& signature)
{
    // Ed25519 signatures have exactly 64 bytes, so an empty or cut one fails before the key file
    // is read.
    if (signature.size() != 64) return false;
    PkeyPtr key = LoadKey(publicPemPath, false);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 means a match: a wrong signature and an internal error give other values, and some of
    // those are non-zero.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}
