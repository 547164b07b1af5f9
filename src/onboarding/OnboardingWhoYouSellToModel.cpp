/*
 * Keeps the chosen company sizes and shows them as rows that QML can tick. The step's model holds
 * the choice, and setSelected() copies it into the row model, which reports the rows that changed.
 * Choices come from toggle() or from prefill(), and continueOn() passes them to the onboarding
 * state. Values are compared exactly, letter case included, both for the row texts and for the
 * ticks.
 */
#include "onboarding/OnboardingWhoYouSellToModel.h"

#include "onboarding/FollowState.h"
#include "onboarding/OnboardingState.h"

namespace ph::onboarding {
namespace {

struct TypeText
{
    const char *value;
    const char *label;
    const char *detail;
};

constexpr TypeText kTypes[] = {
    {"Small", "Small businesses", "Under 50 employees"},
    {"Medium", "Mid-sized companies", "50 to 500 employees"},
    {"Enterprise", "Enterprise", "500+ employees"},
};

// The returned pointer refers to the constant table, so it stays valid; null means the value has
// no entry, and the callers supply their own fallback.
const TypeText *typeText(const QString &value)
{
    for (const TypeText &type : kTypes) {
        if (value == QLatin1String(type.value))
            return &type;
    }
    return nullptr;
}

} // namespace

BusinessTypeListModel::BusinessTypeListModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

QString BusinessTypeListModel::label(const QString &value)
{
    const TypeText *type = typeText(value);
    return type ? QString::fromLatin1(type->label) : value;
}

QString BusinessTypeListModel::detail(const QString &value)
{
    const TypeText *type = typeText(value);
    return type ? QString::fromLatin1(type->detail) : QString();
}

void BusinessTypeListModel::setValues(const QStringList &values)
{
    if (values == m_values)
        return;
    beginResetModel();
    m_values = values;
    endResetModel();
}

void BusinessTypeListModel::setSelected(const QStringList &selected)
{
    // The new choice is stored before any signal goes out, because views answer dataChanged by
    // calling data(). Only rows whose tick flips are reported: going from "Small" to "Small" and
    // "Medium" signals the "Medium" row alone.
    const QStringList before = m_selected;
    m_selected = selected;
    for (int row = 0; row < int(m_values.size()); ++row) {
        const QString &value = m_values.at(row);
        if (before.contains(value) != selected.contains(value))
            emit dataChanged(index(row), index(row), {IsSelectedRole});
    }
}

int BusinessTypeListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_values.size());
}

QVariant BusinessTypeListModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and rows out of range, so at() below cannot
    // run past the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &value = m_values.at(index.row());
    switch (role) {
    case ValueRole: return value;
    case LabelRole: return label(value);
    case DetailRole: return detail(value);
    case IsSelectedRole: return m_selected.contains(value);
    // No divider after the last offered value, wherever that value stands.
    case IsLastRole: return value == m_values.last();
    default: return {};
    }
}

QHash<int, QByteArray> BusinessTypeListModel::roleNames() const
{
    return {{ValueRole, "value"},
            {LabelRole, "label"},
            {DetailRole, "detail"},
            {IsSelectedRole, "isSelected"},
            {IsLastRole, "isLast"}};
}

OnboardingWhoYouSellToModel::OnboardingWhoYouSellToModel(QObject *parent)
    : QObject(parent)
    , m_rows(new BusinessTypeListModel(this))
{
    // The row model exists from construction on, which lets the getters use m_rows without a null
    // check. These values are spelled as in kTypes, or the rows would lose their labels and
    // details.
    m_rows->setValues({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Enterprise")});
}

void OnboardingWhoYouSellToModel::setOnboarding(OnboardingState *state)
{
    if (!followState(m_state, state, this, {&OnboardingState::isLoadingChanged, &OnboardingState::errorChanged},
                     &OnboardingWhoYouSellToModel::changed))
        return;
    emit changed();
}

void OnboardingWhoYouSellToModel::setBusinessTypes(const QStringList &types)
{
    // The rows are replaced before the choice is passed on, since setSelected() compares against
    // the rows then present. The choice itself survives a new offer.
    m_rows->setValues(types);
    m_rows->setSelected(m_selected);
    emit changed();
}

bool OnboardingWhoYouSellToModel::isSaving() const
{
    // The state has one loading flag for its work; the website step reads the same one as
    // "starting".
    return m_state && m_state->isLoading();
}

QString OnboardingWhoYouSellToModel::errorText() const
{
    return m_state ? m_state->errorText() : QString();
}

QString OnboardingWhoYouSellToModel::capitalized(const QString &text)
{
    QString result = text;
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isLetter()) {
            c = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            // A digit continues a word and any other non-letter ends it: "b2b" becomes "B2b",
            // while "mid sized" becomes "Mid Sized".
            wordStart = !c.isDigit();
        }
    }
    return result;
}

void OnboardingWhoYouSellToModel::setSelected(const QStringList &selected)
{
    // The comparison respects order, so the same sizes chosen in another order count as a change.
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_rows->setSelected(m_selected);
    emit changed();
}

void OnboardingWhoYouSellToModel::prefill()
{
    if (!m_state)
        return;
    const std::optional<records::OnboardingReport> report = m_state->shownReport();
    // Without an earlier answer the current choice stays; with one, it is replaced as a whole.
    if (!report || !report->sellToCompany || report->sellToCompany->isEmpty())
        return;
    QStringList values;
    for (const QString &value : *report->sellToCompany)
        values.append(capitalized(value));
    setSelected(values);
}

void OnboardingWhoYouSellToModel::toggle(const QString &value)
{
    // Removing and adding again moves a value to the end: with "Small", "Medium" chosen, toggling
    // "Small" twice leaves "Medium", "Small".
    QStringList next = m_selected;
    if (next.contains(value))
        next.removeAll(value);
    else
        next.append(value);
    setSelected(next);
}

void OnboardingWhoYouSellToModel::continueOn()
{
    // A second tap while saving would send the answer twice.
    if (!m_state || !canContinue())
        return;
    m_state->saveWhoYouSellTo(m_selected, {}, {});
}

} // namespace ph::onboarding

#include "moc_OnboardingWhoYouSellToModel.cpp"
