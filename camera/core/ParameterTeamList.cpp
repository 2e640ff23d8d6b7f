// The named parameter-team list: reset, add, remove, rename.
#include "ParameterTeamList.h"

#include "OscuraStrings.h"

// Keeps several parallel lists in step, where one index means the same team in each and the first
// teamCount entries are in use. Add fills the entry behind the last team; Remove closes the gap
// and clears the tail. Both index without resizing, so the lists must already have the length
// Reset gives them. A team's device slot is stored separately from its position, so it survives a
// move.
void CParameterTeamList::Reset()
{
    // teamCount is left as it is.
    CameraMgrParameter& mgr = m_state.mgr;
    const QString nullName = OscuraString(IDS_PARAM_NULL);
    mgr.teamNames.assign(PARAM_TEAM_ENTRIES, nullName);
    mgr.teamResPreview.assign(PARAM_TEAM_ENTRIES, 0);
    mgr.teamResCapture.assign(PARAM_TEAM_ENTRIES, 0);
    mgr.teamResLock.assign(PARAM_TEAM_ENTRIES, 1);
    mgr.teamSlot.resize(PARAM_TEAM_ENTRIES);
    for (int i = 0; i < PARAM_TEAM_ENTRIES; ++i)
        mgr.teamSlot[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    mgr.teamWbState.assign(PARAM_TEAM_ENTRIES, 0);
    mgr.teamAeState.assign(PARAM_TEAM_ENTRIES, 0);
}

bool CParameterTeamList::Contains(int index) const
{
    // The second upper bound keeps the index inside the lists even if the count is too large.
    return index >= 0 && index < m_state.mgr.teamCount && index < PARAM_TEAM_ENTRIES;
}

int CParameterTeamList::Add(const QString& name)
{
    CameraMgrParameter& mgr = m_state.mgr;
    // The list is full: refuse rather than overwrite the last entry.
    if (mgr.teamCount >= PARAM_TEAM_MAX)
        return OSCU_ERROR;
    const int c = mgr.teamCount;
    const std::size_t n = static_cast<std::size_t>(c);

    // The lowest device slot no listed team uses.
    std::uint8_t slot = PARAM_TEAM_MAX;
    // With slots 0 and 2 taken, the new team gets 1. Fewer than PARAM_TEAM_MAX teams are listed
    // here, so a free slot always turns up.
    for (int s = 0; s < PARAM_TEAM_MAX; ++s) {
        bool used = false;
        for (int i = 0; i < c && !used; ++i)
            used = mgr.teamSlot[static_cast<std::size_t>(i)] == s;
        if (!used) {
            slot = static_cast<std::uint8_t>(s);
            break;
        }
    }
    mgr.teamNames[n] = name;
    mgr.teamResPreview[n] = mgr.resPreview;
    mgr.teamResCapture[n] = mgr.resCapture;
    mgr.teamResLock[n] = mgr.resLock;
    mgr.teamWbState[n] = m_state.params.awbState;
    mgr.teamAeState[n] = static_cast<std::uint8_t>(m_state.params.aeState & 0xFF);
    mgr.teamSlot[n] = slot;
    mgr.teamCount = static_cast<std::uint8_t>(c + 1);
    return OSCU_OK;
}

int CParameterTeamList::Remove(int index)
{
    CameraMgrParameter& mgr = m_state.mgr;
    if (index < 0 || index >= mgr.teamCount)
        return OSCU_BAD_INDEX;
    const int oldCount = mgr.teamCount;
    // Removing index 1 of three copies entry 2 onto 1; the leftover at 2 is cleared below.
    auto moveDown = [index, oldCount](auto& v) {
        for (int i = index; i + 1 < oldCount; ++i)
            v[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i) + 1];
    };
    moveDown(mgr.teamNames);
    moveDown(mgr.teamResPreview);
    moveDown(mgr.teamResCapture);
    moveDown(mgr.teamResLock);
    moveDown(mgr.teamSlot);
    moveDown(mgr.teamWbState);
    moveDown(mgr.teamAeState);
    mgr.teamCount = static_cast<std::uint8_t>(oldCount - 1);

    // Every entry behind the list is free again; entry 20 is left alone.
    const QString nullName = OscuraString(IDS_PARAM_NULL);
    for (int i = mgr.teamCount; i < PARAM_TEAM_MAX; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        mgr.teamNames[n] = nullName;
        mgr.teamResPreview[n] = 0;
        mgr.teamResCapture[n] = 0;
        mgr.teamResLock[n] = 1;
        mgr.teamWbState[n] = 0;
        mgr.teamAeState[n] = 0;
        // PARAM_TEAM_MAX lies outside the slots Add hands out, so it marks an entry without one.
        mgr.teamSlot[n] = PARAM_TEAM_MAX;
    }
    return OSCU_OK;
}

int CParameterTeamList::Rename(int index, const QString& name)
{
    CameraMgrParameter& mgr = m_state.mgr;
    if (index < 0 || index >= mgr.teamCount)
        return OSCU_BAD_INDEX;
    // Duplicate names are accepted, and the device slot does not change.
    mgr.teamNames[static_cast<std::size_t>(index)] = name;
    return OSCU_OK;
}
