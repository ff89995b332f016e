#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>

// A question before something that cannot be undone: a bold question above its
// explanation, one button that acts (its label red) and Cancel, which is the default and
// Escape, so Return or Space on a box just opened never acts.
struct Confirmation {
    QString question;
    QString explanation;
    QString actLabel;
    QString cancelLabel = QStringLiteral("Cancel");
    QString actObjectName = QStringLiteral("confirmButton");
    QString cancelObjectName = QStringLiteral("cancelButton");
    QString symbol = QStringLiteral("exclamationmark.triangle.fill");
    QColor symbolColour = {}; // orange when not given
};

QMessageBox *makeConfirmation(const Confirmation &confirmation, QWidget *parent);

// Whether the user pressed the box's acting button.
bool confirmedAction(const QMessageBox &box);
