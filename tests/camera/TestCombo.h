// A combo box window a camera device fills through its handle (resolution and
// device-name lists): what it was given and which entry it selected.
#pragma once

#include "platform/WindowInterfaces.h"
#include "platform/WindowRegistry.h"

#include <QObject>
#include <QStringList>

class TestCombo : public QObject, public MessageReceiver, public IComboTarget {
public:
    TestCombo() : MessageReceiver(this) {}
    ~TestCombo() override { DestroyWindowHandle(); }
    void ResetContent() override { items.clear(); }
    int AddString(const QString& text) override
    {
        items.append(text);
        return int(items.size()) - 1;
    }
    int SetCurSel(int index) override { return selection = index; }
    int GetCurSel() const override { return selection; }
    int GetCount() const override { return int(items.size()); }
    QStringList items;
    int selection = -1;
};
