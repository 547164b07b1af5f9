#pragma once

#include "design/BrandLogo.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <QVariant>

namespace ph::design {

// The pure functions of Kit.h and BrandLogo.h as QML sees them. Lists arrive
// as JavaScript arrays (QVariantList); an entry that is not a number reads as
// NaN.
class KitObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON

public:
    explicit KitObject(QObject *parent = nullptr);

    Q_INVOKABLE QString formatCallTime(double seconds) const;
    Q_INVOKABLE QString rateText(double rate) const;
    Q_INVOKABLE double playbackProgress(double position, double duration) const;
    Q_INVOKABLE bool isBarPlayed(int index, int count, double progress) const;
    Q_INVOKABLE double waveformBarHeight(double peak, double stripHeight) const;
    // The time to seek to, or undefined when the strip cannot seek.
    Q_INVOKABLE QVariant seekTime(double x, double width, double duration) const;
    Q_INVOKABLE int activeSectionIndex(const QVariantList &starts, double position) const;

    Q_INVOKABLE double trendMaxValue(const QVariantList &series) const;
    Q_INVOKABLE QList<QPointF> trendPoints(const QVariantList &values, double maxValue, double width,
                                           double height) const;
    Q_INVOKABLE double barMaxValue(const QVariantList &values) const;
    Q_INVOKABLE double barFillWidth(double value, double maxValue, double trackWidth) const;
    Q_INVOKABLE QString barValueCaption(double value, const QString &unit) const;
    Q_INVOKABLE QList<QPointF> sparklinePoints(const QVariantList &values, double width, double height) const;

    // Fixed widths per column, negative for a column that shares the rest.
    Q_INVOKABLE QList<double> columnWidths(const QVariantList &fixedWidths, double width, double sidePadding,
                                           double spacing) const;

    Q_INVOKABLE double meterBarHeight(int index, double level, double maxHeight) const;
    Q_INVOKABLE int meterBarDurationMs(int index) const;

    Q_INVOKABLE QString filterCode(const QString &text, int maxLength) const;
    // The character of each box of a code input (empty past the code's end).
    Q_INVOKABLE QStringList codeSlots(const QString &code, int maxLength) const;
    Q_INVOKABLE int activeCodeSlot(bool focused, int length, int maxLength) const;

    Q_INVOKABLE QList<double> shimmerStops(double phase) const;

    // A copy of text with every letter in upper case, as captions show it.
    Q_INVOKABLE QString upper(const QString &text) const;
};

// The outside logo and favicon services. Their base URLs are the
// configuration's (AppConfig::logoServiceURL, faviconServiceURL; a development
// backend serves both), the logo service's token a build setting.
class BrandLogos : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl logoBaseUrl READ logoBaseUrl WRITE setLogoBaseUrl NOTIFY changed FINAL)
    Q_PROPERTY(QUrl faviconBaseUrl READ faviconBaseUrl WRITE setFaviconBaseUrl NOTIFY changed FINAL)
    Q_PROPERTY(QUrl calendarLogoBaseUrl READ calendarLogoBaseUrl WRITE setCalendarLogoBaseUrl NOTIFY changed FINAL)

public:
    explicit BrandLogos(QObject *parent = nullptr);

    // Every BrandLogos made afterwards starts from these instead of the
    // configuration's; tests set them before loading any view.
    static void setDefaultServices(const QUrl &logoBase, const QUrl &faviconBase);

    QUrl logoBaseUrl() const { return m_logoBase; }
    void setLogoBaseUrl(const QUrl &url);
    QUrl faviconBaseUrl() const { return m_faviconBase; }
    void setFaviconBaseUrl(const QUrl &url);
    // The host of Google Calendar's day logos (AppConfig::calendarLogoURL).
    QUrl calendarLogoBaseUrl() const { return m_calendarLogoBase; }
    void setCalendarLogoBaseUrl(const QUrl &url);

    // The company's domain from a website, else from its name; "" for none.
    Q_INVOKABLE QString domain(const QString &domainOrURL, const QString &name) const;
    Q_INVOKABLE QUrl logoUrl(const QString &domain, double size) const;
    Q_INVOKABLE QUrl faviconUrl(const QString &domain, double size) const;
    Q_INVOKABLE QString initial(const QString &name) const;
    // Google Calendar's logo of a day of the month (1 to 31).
    Q_INVOKABLE QUrl calendarLogoUrl(int day) const;
    // The fallback gradient of a key among `count` (an unsigned hash).
    Q_INVOKABLE int badgeIndex(const QString &key, int count) const { return logo::badgeIndex(key, count); }
    // Whether a URL of logoUrl or faviconUrl can be asked for.
    Q_INVOKABLE bool isUsable(const QUrl &url) const { return url.isValid() && !url.isEmpty(); }

signals:
    void changed();

private:
    QUrl m_logoBase;
    QUrl m_faviconBase;
    QUrl m_calendarLogoBase;
};

} // namespace ph::design
