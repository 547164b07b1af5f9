#include "chat/AskSummonHint.h"

namespace ph::chat {

AskSummonHint &AskSummonHint::shared()
{
    static AskSummonHint *hint = new AskSummonHint();
    return *hint;
}

void AskSummonHint::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

} // namespace ph::chat

#include "moc_AskSummonHint.cpp"
