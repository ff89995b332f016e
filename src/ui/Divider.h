#pragma once

class QFrame;

// A thin rule in a faint tint of the text colour, between rows and panels.
QFrame *makeDivider();
