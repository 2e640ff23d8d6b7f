// The user at the real Qt file dialog and message boxes, offscreen: what a test
// needs to see what a save dialog asks and does, not what a double is told.
#pragma once

#include <QApplication>
#include <QComboBox>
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
        if (!dialog) return;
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
        types->setFocus();
        while (types->currentIndex() < wanted) QTest::keyClick(types, Qt::Key_Down);
        while (types->currentIndex() > wanted) QTest::keyClick(types, Qt::Key_Up);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, m_typed);
        m_saved = true;
        // Save; the dialog may now ask before it replaces a file (a nested loop that
        // this timer goes on serving).
        QTimer::singleShot(0, dialog, [dialog] {
            QLineEdit* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (field) QTest::keyClick(field, Qt::Key_Return);
        });
    }

    QString m_filterStart;
    QString m_typed;
    bool m_saved = false;
    QTimer m_timer;
};

} // namespace testsupport
