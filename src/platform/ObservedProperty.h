#pragma once

// Declares an observed field: a Q_PROPERTY with its getter, a setter that signals
// only on a real change, the change signal and the member. A start value may follow:
//     OV_OBSERVED(double, sliderValue, setSliderValue) = 3.0;
// Types with commas need an alias first.
#define OV_OBSERVED(Type, name, setter)                                                                      \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                        \
public:                                                                                                      \
    Type name() const {                                                                                      \
        return m_##name;                                                                                     \
    }                                                                                                        \
    void setter(const Type &value) {                                                                         \
        if (m_##name == value)                                                                               \
            return;                                                                                          \
        m_##name = value;                                                                                    \
        Q_EMIT name##Changed();                                                                              \
    }                                                                                                        \
    Q_SIGNAL void name##Changed();                                                                           \
                                                                                                             \
private:                                                                                                     \
    Type m_##name
