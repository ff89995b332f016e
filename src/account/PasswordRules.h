#pragma once

#include <QString>

// The five rules a new password must meet, each judged on user-perceived characters
// (grapheme clusters): an emoji is one character, and a digit of any script a number.
struct PasswordChecks {
    bool length = false;    // at least 8 characters
    bool uppercase = false; // one uppercase letter
    bool lowercase = false; // one lowercase letter
    bool number = false;    // one numeric character
    bool symbol = false;    // one character that is neither a letter nor numeric

    bool all() const { return length && uppercase && lowercase && number && symbol; }
};

PasswordChecks checkPassword(const QString &password);
