// A cursor per measurement tool: a cross-hair with a small picture of the tool.
// Built on the GUI thread (cursors are pixmaps); until then every tool shows the
// arrow.
#pragma once

#include "platform/WinCompat.h"

#include <QCursor>
#include <map>

namespace mensoria {

class ToolCursors {
public:
    // Nothing off the GUI thread or without a GUI application.
    void Build();
    void Release();
    bool IsBuilt() const { return !m_cursors.empty(); }
    QCursor For(UINT command) const;

private:
    std::map<UINT, QCursor> m_cursors;
};

} // namespace mensoria
