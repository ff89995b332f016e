#pragma once

#include "engine/OrvaneViewModel.h"

#include <QWidget>

class ContentView;
class SupabaseManager;

// The one window: "Orvane", its size and place remembered across launches (within the
// screen); Ctrl+Q closes it.
class OrvaneWindow : public QWidget {
    Q_OBJECT
public:
    OrvaneWindow(EngineServices services, SupabaseManager &auth, GoogleOAuthManager &oauth,
                 QWidget *parent = nullptr);

    ContentView *content() const { return m_content; }
    OrvaneViewModel &engine() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void keepOnScreen();

    ContentView *m_content;
};
