// The list of named parameter teams the user keeps per camera model: 21 entries
// (20 teams and the fixed last one), each with its name, resolutions, device team
// slot and automatic white balance and exposure states. The entries live in the
// manager's record (they are copied out with it); this class is the one that
// edits the list. Settings persistence reads and writes it with the camera's
// group.
#pragma once

#include "CameraManagerState.h"

#include <QString>

class CParameterTeamList {
public:
    explicit CParameterTeamList(CameraManagerState& state) : m_state(state) {}

    // Every entry back to its start: "PARAM_NULL", resolutions 0, lock on, slot i.
    void Reset();
    // Appends a team with the current resolutions and automatic states on the
    // lowest free device slot; OSCU_ERROR when the list is full.
    int Add(const QString& name);
    // Removes team `index`; the entries behind the list become free again.
    int Remove(int index);
    int Rename(int index, const QString& name);
    // Whether `index` names a team of the list.
    bool Contains(int index) const;

private:
    CameraManagerState& m_state;
};
