/*
 * Shows program messages and questions as Qt message boxes that block the caller until the user
 * closes them. Small mapping functions turn the program's message kinds and button sets into Qt's,
 * and the button pressed is turned back into the program's own answer.
 */
#include "app/messageboxsink.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/strings.h"

namespace {

QString Caption() { return QString::fromStdString(LoadString(Ids::AFX_IDS_APP_TITLE)); }

QMessageBox::Icon IconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Error: return QMessageBox::Critical;
    // Any kind other than Information and Error gets the warning icon.
    default: return QMessageBox::Warning;
    }
}

QMessageBox::StandardButtons ButtonsFor(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

} // namespace

void CMessageBoxSink::Show(const std::string& text, MessageKind kind)
{
    QMessageBox box(IconFor(kind), Caption(), QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

Answer CMessageBoxSink::Ask(const std::string& text, Buttons buttons)
{
    QMessageBox box(QMessageBox::Question, Caption(), QString::fromStdString(text), ButtonsFor(buttons),
                    QApplication::activeWindow());
    // Escape counts as the Cancel button where there is one and as No in a Yes/No box, so closing
    // the box never reads as consent there.
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return Answer::Cancel;
    }
}

void CMessageBoxSink::Beep()
{
    QApplication::beep();
}
