/*
 * Builds the About box: icon, bold program name, version text and an OK button in a fixed-size
 * grid. The texts come from the string table, and the widgets belong to the dialog.
 */
#include "app/aboutdlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "platform/strings.h"

namespace {
QString Text(int id) { return QString::fromStdString(LoadString(id)); }
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(Ids::IDS_ABOUT_TITLE));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    auto* name = new QLabel(Text(Ids::IDR_MAINFRAME), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* version = new QLabel(Text(Ids::IDS_ABOUT_VERSION), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    // The icon spans both rows of column 0, beside the name and the version; the buttons do the
    // same in column 2.
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(name, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    // The dialog keeps to the layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
