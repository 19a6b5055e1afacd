#pragma once
// A sensor catalogue that does not open, and the notices the link hands to the main window
// meanwhile (kline::AvvisoInterruzione), for the screens that tell the installer why their
// catalogue lists stay empty.
//
// Header only: every test executable that opens a screen links the catalogue and link
// libraries already.
#include "catalog/Catalogo.h"
#include "kline/Avvisi.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

namespace provacatalogo {

// The catalogue's file replaced by one that is no database (the open is refused and leaves
// it as it is); false when it cannot be written.
inline bool GuastoCatalogo(const QString &file)
{
    catalog::ChiudoDBSensori();
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(QByteArray(2000, 'x')) == 2000;
}

// The notices given while it lives, in order.
class AvvisiRaccolti
{
public:
    AvvisiRaccolti()
        : connessione_(QObject::connect(&kline::avvisi(), &kline::Avvisi::operazioneInterrotta,
                                        [this](const QString &t) { testi << t; }))
    {
    }
    ~AvvisiRaccolti() { QObject::disconnect(connessione_); }
    AvvisiRaccolti(const AvvisiRaccolti &) = delete;
    AvvisiRaccolti &operator=(const AvvisiRaccolti &) = delete;

    QStringList testi;

private:
    QMetaObject::Connection connessione_;
};

} // namespace provacatalogo
