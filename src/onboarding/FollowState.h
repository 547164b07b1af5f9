#pragma once

// The step models follow one onboarding state, given from QML. Handing one a
// new state drops every connection it had to the old one and ties the new
// state's change signals to the model.

#include "onboarding/OnboardingState.h"

#include <QPointer>

#include <initializer_list>

namespace ph::onboarding {

using StateSignal = void (OnboardingState::*)();

// Points `followed` at `next` and connects each of `changes` to `model`'s
// `slot`; false (and nothing done) when `next` is followed already.
template<typename Model, typename Slot>
bool followState(QPointer<OnboardingState> &followed, OnboardingState *next, Model *model,
                 std::initializer_list<StateSignal> changes, Slot slot)
{
    if (followed == next)
        return false;
    if (followed)
        followed->disconnect(model);
    followed = next;
    if (next) {
        for (const StateSignal signal : changes)
            QObject::connect(next, signal, model, slot);
    }
    return true;
}

} // namespace ph::onboarding
