// The user at the real Qt file dialog and message boxes, offscreen: what a test
// needs to see what a save dialog asks and does, not what a double is told.
#pragma once

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

// Plays the user's part in whatever modal dialog comes up while a call runs: in the
// save dialog it picks the filter from the list and types the name, then presses
// Save (without a name to type it cancels); every question it is asked is answered
// No; a save dialog still open after that is cancelled.
class UserAtTheDialogs {
public:
    UserAtTheDialogs(QString filterStart, QString typed) : m_filterStart(std::move(filterStart)), m_typed(std::move(typed))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start(20);
    }

    QStringList questions;    // the texts of the questions asked
    QString startFolder;      // where the save dialog first showed
    QStringList filtersShown; // the save dialog's list

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
            else box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || m_pressing) return;
        if (m_saved) {
            dialog->reject();
            return;
        }
        startFolder = dialog->directory().absolutePath();
        filtersShown = dialog->nameFilters();
        if (m_typed.isNull()) {
            dialog->reject();
            return;
        }
        // The filter as the user picks it: the list's arrow keys.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const int wanted = static_cast<int>(filtersShown.indexOf(QRegularExpression(
            QStringLiteral("^") + QRegularExpression::escape(m_filterStart) + QStringLiteral(".*"))));
        if (!types || !name || wanted < 0) {
            ADD_FAILURE() << "no filter list, name field or filter " << m_filterStart.toStdString();
            dialog->reject();
            return;
        }
        // The user's keys go to the dialog's window: the name field then keeps its
        // list's selection to the name typed (an unfocused one keeps every folder the
        // path passed through selected, and Save would open that folder).
        QApplication::setActiveWindow(dialog);
        types->setFocus();
        while (types->currentIndex() < wanted) QTest::keyClick(types, Qt::Key_Down);
        while (types->currentIndex() > wanted) QTest::keyClick(types, Qt::Key_Up);
        name->setFocus();
        name->selectAll();
        EXPECT_TRUE(name->hasFocus()) << "the name field has the keys";
        QTest::keyClicks(name, m_typed);
        // The name field's completion list, when the folder's listing has come in by
        // now, would take the press meant for Save.
        if (QCompleter* completer = name->completer(); completer && completer->popup()) completer->popup()->hide();
        m_saved = true;
        m_pressing = true;
        // Save, out of this timer's call: the dialog may now ask before it replaces a
        // file, in a loop of its own that this timer goes on serving.
        QTimer::singleShot(0, dialog, [this, dialog] {
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            if (save && save->isEnabled()) save->click();
            else ADD_FAILURE() << "no Save button to press";
            m_pressing = false;
        });
    }

    QString m_filterStart;
    QString m_typed;
    bool m_saved = false;
    bool m_pressing = false; // Save is about to be pressed, or its question is up
    QTimer m_timer;
};

} // namespace testsupport
