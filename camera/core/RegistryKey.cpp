/*
 * Reads and writes named values in one settings group at a time, through a QSettings object that
 * each instance owns. Open or Create begins a group and sets m_open; the setters and queries
 * return FALSE until then, and Close ends the group and flushes it. Both openers close first, so
 * groups never nest.
 */
#include "RegistryKey.h"

#include "platform/Settings.h"

#include <QSettings>

CRegistryKey::CRegistryKey()
    : m_settings(CreateSettings())
{
}

CRegistryKey::~CRegistryKey()
{
    Close();
}

BOOL CRegistryKey::Open(const QString& group)
{
    Close();
    m_settings->beginGroup(group);
    // allKeys also lists the keys of subgroups, so a group whose values all sit deeper opens too.
    if (m_settings->allKeys().isEmpty()) {
        m_settings->endGroup();
        return FALSE;
    }
    m_open = true;
    return TRUE;
}

BOOL CRegistryKey::Create(const QString& group)
{
    Close();
    if (!m_settings->isWritable())
        return FALSE;
    m_settings->beginGroup(group);
    m_open = true;
    return TRUE;
}

BOOL CRegistryKey::Close()
{
    if (!m_open)
        return TRUE;
    m_settings->endGroup();
    // Sync comes before the status check so that a failed write shows in the result.
    m_settings->sync();
    m_open = false;
    return m_settings->status() == QSettings::NoError ? TRUE : FALSE;
}

BOOL CRegistryKey::SetDWord(const QString& name, DWORD value)
{
    if (!m_open)
        return FALSE;
    m_settings->setValue(name, static_cast<qlonglong>(value));
    return TRUE;
}

BOOL CRegistryKey::SetString(const QString& name, const QString& value)
{
    if (!m_open)
        return FALSE;
    m_settings->setValue(name, value);
    return TRUE;
}

BOOL CRegistryKey::QueryDWord(const QString& name, int* out) const
{
    *out = 0;
    if (!m_open)
        return FALSE;
    const QVariant v = m_settings->value(name);
    if (!v.isValid())
        return FALSE;
    bool ok = false;
    // The 64-bit parse accepts a stored 4294967295, which the narrowing below turns into -1.
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return FALSE;
    // A DWORD: keep the low 32 bits, as the stored width is.
    *out = static_cast<int>(static_cast<std::uint32_t>(static_cast<qulonglong>(n) & 0xFFFFFFFFu));
    return TRUE;
}

BOOL CRegistryKey::QueryString(const QString& name, QString* out) const
{
    if (!m_open)
        return FALSE;
    const QVariant v = m_settings->value(name);
    if (!v.isValid())
        return FALSE;
    *out = v.toString();
    return TRUE;
}
