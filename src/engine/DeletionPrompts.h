#pragma once

#include <QString>

// The words of the two deletion confirmations, shared by the window and the
// headless delete command.
namespace DeletionPrompts {

QString confirmTitle(qint64 items);
QString confirmMessage();
QString googleOnlyTitle(qint64 googleOnly);
QString googleOnlyMessage(qint64 googleOnly, qint64 hasSSD);

} // namespace DeletionPrompts
