/*
 * Carries the tool's installation state; equality ignores the message unless the kind is Failed,
 * so stray text never makes two Ready statuses differ.
 */
#pragma once

#include <QMetaType>
#include <QString>

// State of the export tool's installation.
struct EngineStatus {
    enum Kind { Unknown, Checking, NotInstalled, Installing, Ready, Failed };
    Kind kind = Unknown;
    QString message; // only for Failed

    static EngineStatus failed(const QString &message) { return {Failed, message}; }
    bool operator==(const EngineStatus &other) const {
        return kind == other.kind && (kind != Failed || message == other.message);
    }
};

Q_DECLARE_METATYPE(EngineStatus)
