#include "ui/ConfirmationBox.h"

#include "ui/SymbolIcons.h"
#include "ui/Theme.h"

#include <QPushButton>

QMessageBox *makeConfirmation(const Confirmation &confirmation, QWidget *parent) {
    // The title bar holds the short action; the question, which a title bar would cut,
    // is the box's text.
    auto *box = new QMessageBox(QMessageBox::NoIcon, confirmation.actLabel, confirmation.question,
                                QMessageBox::NoButton, parent);
    box->setIconPixmap(symbolIcon(confirmation.symbol, confirmation.symbolColour.isValid()
                                                           ? confirmation.symbolColour
                                                           : Theme::orange())
                           .pixmap(48, 48));
    box->setInformativeText(confirmation.explanation);
    box->setTextFormat(Qt::PlainText);
    // The question stands out above its explanation, as a title does.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: 600; }"));
    QPushButton *act = box->addButton(confirmation.actLabel, QMessageBox::DestructiveRole);
    act->setObjectName(confirmation.actObjectName);
    // The platform's button, its label red as a destructive action's is.
    QPalette red = act->palette();
    red.setColor(QPalette::ButtonText, Theme::red());
    act->setPalette(red);
    QPushButton *cancel = box->addButton(confirmation.cancelLabel, QMessageBox::RejectRole);
    cancel->setObjectName(confirmation.cancelObjectName);
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    return box;
}

bool confirmedAction(const QMessageBox &box) {
    QAbstractButton *pressed = box.clickedButton();
    return pressed && box.buttonRole(pressed) == QMessageBox::DestructiveRole;
}
