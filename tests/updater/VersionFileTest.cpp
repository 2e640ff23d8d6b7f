// The version file and the signed description of the package it carries.
#include "platform/IniFile.h"
#include "platform/StringTable.h"
#include "testsupport/TestSupport.h"
#include "updater/PackageBuilder.h"
#include "updater/UpdateCrypto.h"
#include "updater/VersionFile.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test starts from a newly written version.ini: SetUp makes a key pair, builds a one-file
// package and signs a description of it. The tests then read that file back, or edit it in memory,
// and check it against key.pub, so writer and reader are tested together.
class SignedVersionFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::TempRoot() + u'/';
        // The keys and the package must exist before WriteSignedVersionFile, which is given both
        // paths. A failed ASSERT here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(GenerateEd25519KeyPair(root + "key.pem", root + "key.pub"));
        ASSERT_TRUE(BuildPackageFile(root + "Lumiqo_2.pkg", {{"a.txt", {}, "abc"}}));
        // Size, digest and signature are not set here; the writer has to supply them from the
        // package and the private key.
        info.version = "2.0.0.0";
        info.versionId = 8;
        info.url = "http://127.0.0.1:8080/lumiqo/";
        info.file = "Lumiqo_2.pkg";
        QString error;
        ASSERT_TRUE(WriteSignedVersionFile(root + "version.ini", info, root + "Lumiqo_2.pkg", root + "key.pem", &error))
            << qPrintable(error);
    }

    // The second argument is the fallback address, which must not show up in these tests because
    // the file has its own url.
    VersionInfo Read() const { return ReadVersionFile(root + "version.ini", "http://default/"); }

    QString root;
    VersionInfo info;
};

TEST_F(SignedVersionFile, CarriesSizeDigestAndAValidSignature)
{
    const VersionInfo read = Read();
    EXPECT_EQ(read.version, "2.0.0.0");
    EXPECT_EQ(read.versionId, 8);
    EXPECT_EQ(read.url, "http://127.0.0.1:8080/lumiqo/");
    EXPECT_EQ(read.file, "Lumiqo_2.pkg");
    EXPECT_EQ(read.size, QFile(root + "Lumiqo_2.pkg").size());
    EXPECT_EQ(read.sha256, Sha256FileHex(root + "Lumiqo_2.pkg"));
    // An Ed25519 signature is 64 raw bytes, so this also shows that the value is held decoded; as
    // hex it would be 128 characters.
    EXPECT_EQ(read.signature.size(), 64);
    EXPECT_EQ(VerifyManifest(read, root + "key.pub", 7), ManifestCheck::Ok);
}

TEST_F(SignedVersionFile, AnyChangedSignedValueBreaksTheSignature)
{
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row changes one value alone, and a null value means the key is removed. The raised id 9
    // is still newer than 7, so only the signature can give it away.
    const Case cases[] = {
        {"version id raised", "Version", "version_id", "9"},
        {"version text", "Version", "version", "2.0.0.1"},
        {"server address", "Url", "url", "http://mirror.example/lumiqo/"},
        {"file name", "File", "file", "Other.pkg"},
        {"size", "File", "size", "1000"},
        {"digest", "File", "sha256", "0000000000000000000000000000000000000000000000000000000000000000"},
        {"signature removed", "Signature", "ed25519", nullptr},
        {"signature garbled", "Signature", "ed25519", "AAAA"},
    };
    for (const Case& c : cases) {
        // Loading the file anew for each case keeps earlier edits out. The edits must stay in
        // memory, or the check after the loop would fail.
        IniFile ini(root + "version.ini");
        if (c.value)
            ini.SetString(c.section, c.key, c.value);
        else
            ini.RemoveKey(c.section, c.key);
        const VersionInfo read = ReadVersionInfo(ini, "http://default/");
        EXPECT_NE(VerifyManifest(read, root + "key.pub", 7), ManifestCheck::Ok) << c.what;
    }
    // The file unchanged still verifies.
    EXPECT_EQ(VerifyManifest(ReadVersionInfo(IniFile(root + "version.ini"), {}), root + "key.pub", 7), ManifestCheck::Ok);
}

TEST_F(SignedVersionFile, RefusesForeignKeysMissingKeysAndOldVersions)
{
    // This is a valid pair too, so the refusal comes from the mismatch and not from a malformed
    // key.
    ASSERT_TRUE(GenerateEd25519KeyPair(root + "other.pem", root + "other.pub"));
    const VersionInfo read = Read();
    EXPECT_EQ(VerifyManifest(read, root + "other.pub", 7), ManifestCheck::BadSignature);
    EXPECT_EQ(VerifyManifest(read, root + "none.pub", 7), ManifestCheck::NoKey);
    EXPECT_EQ(VerifyManifest(read, root + "key.pem", 7), ManifestCheck::BadSignature) << "a private key file is no public key";
    // The id must be strictly greater than the last argument: 8 passes against 7 but is refused
    // against 8 and 9, even with a good signature.
    EXPECT_EQ(VerifyManifest(read, root + "key.pub", 8), ManifestCheck::NotNewer);
    EXPECT_EQ(VerifyManifest(read, root + "key.pub", 9), ManifestCheck::NotNewer);
}

TEST_F(SignedVersionFile, PublisherRefusesNamesThatAreNotPlain)
{
    // Only the file name differs from what SetUp signed successfully, so the name must be what
    // causes the refusal.
    VersionInfo bad = info;
    bad.file = "../Lumiqo_2.pkg";
    QString error;
    EXPECT_FALSE(WriteSignedVersionFile(root + "bad.ini", bad, root + "Lumiqo_2.pkg", root + "key.pem", &error));
    // A refusal must leave no output file behind.
    EXPECT_FALSE(QFile::exists(root + "bad.ini"));
}

TEST(VersionFile, AbsentValuesTakeTheirDefaults)
{
    const QString path = testsupport::TempRoot() + "/version.ini";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Version]\nversion=1.0\n");
    // Closing flushes QFile's buffer; without it the reader could find an empty file.
    f.close();
    const VersionInfo read = ReadVersionFile(path, "http://built.in/");
    EXPECT_EQ(read.versionId, 0);
    EXPECT_EQ(read.url, "http://built.in/");
    EXPECT_TRUE(read.file.isEmpty());
    // -1 marks an absent size and keeps it distinct from a real length of 0.
    EXPECT_EQ(read.size, -1);
    EXPECT_TRUE(read.sha256.isEmpty());
    // A file that does not exist reads as defaults, not as an error.
    const VersionInfo none = ReadVersionFile(testsupport::TempRoot() + "/none.ini", "http://built.in/");
    EXPECT_EQ(none.version, "0.0.0.0");
    EXPECT_EQ(none.versionId, 0);
}

TEST(VersionFile, PlainFileNamesAndUsableServerAddresses)
{
    // Leading dots are fine as long as the whole name is not "." or "..", hence "..x".
    for (const char* name : {"Lumiqo_2.0.pkg", "update-7.bin", "a", "..x"})
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "../a.pkg", "a/b.pkg", "a\\b.pkg", "/a.pkg", "a b.pkg", "a%2fb", "名.pkg",
                             "a\n"})
        EXPECT_FALSE(IsPlainFileName(name)) << name;
    for (const char* url : {"http://127.0.0.1:8080/x/", "https://update.example/lumiqo/"})
        EXPECT_TRUE(IsUsableServerUrl(url)) << url;
    // The query address ends in a slash and is still refused, so testing the last character alone
    // is not enough.
    for (const char* url : {"file:///etc/", "ftp://h/x/", "http://h/x", "http:///x/", "http://u:p@h/x/", "http://h/?a=/",
                            "javascript:alert(1)/"})
        EXPECT_FALSE(IsUsableServerUrl(url)) << url;
}

TEST(VersionFile, Sha256OfKnownInput)
{
    Sha256 hash;
    hash.Update(QByteArray("abc"));
    EXPECT_EQ(hash.FinalHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UpdaterStrings, TableIsExact)
{
    const std::pair<UINT, const char*> expected[] = {
        {101, "关于 LumqUpdate(&A)..."},
        {102, "Check the updated version..."},
        {103, "A new version of the software can be updated!"},
        {104, "Is the latest version software!"},
        {105, "Connect to the server failed!"},
        {106, "Download new application success!"},
        {107, "Download new application failed!"},
        {108, "files extracted successfully!"},
        {109, "Archive contains no data!"},
        {110, "Internal Error!"},
        {111, "The software is running!\n Choice ok to close software!"},
        {112, "Download complete"},
        {113, "Install"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(LumqUpdateString(id), QString::fromUtf8(text)) << id;
    // 114 is the first id past the table; an unknown id gives an empty string.
    EXPECT_TRUE(LumqUpdateString(114).isEmpty());
}

} // namespace
