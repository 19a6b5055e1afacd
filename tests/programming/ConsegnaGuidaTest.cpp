// The demonstration delivery as the simulator's guide describes it: its start calibration made
// from the simulator's factory memory but for its first words, the start code and the
// identifier of the delivery's software, where the simulator's own image holds its ECU code.
#include "Ambiente.h"
#include "ConsegnaDimostrativa.h"
#include "EcuSimulata.h"
#include "ProfiliEcu.h"

#include "ecu/images/FileS19.h"
#include "shell/Stato.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString GuidaSimulatore()
{
    QFile guida(QStringLiteral(CARTELLA_DATI "/../docs/simulator.md"));
    return guida.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(guida.readAll()).simplified() : QString();
}

// Bytes as the guide writes them: two hexadecimal digits each, a space between.
QString Byte(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}

} // namespace

TEST(ConsegnaGuida, TheStartCalibrationsFirstWords_AreTheOnesTheGuideGives)
{
    provalink::Ambiente ambiente(QStringLiteral("93 KPW"));
    QString errore;
    ASSERT_TRUE(consegna::CreoConsegna(ambiente.cartella.path(), &errore)) << errore.toStdString();
    const shell::Edizione &e = shell::edizione();
    const QString immagine = ambiente.cartella.file(QStringLiteral("START_MAPS/LPG/QN231002/STANDARD/START") + e.EstImmagine);
    const QString codice = ecu::images::LeggoCodiceS19(immagine).value_or(QString());
    ASSERT_EQ(codice.size(), 8);
    const QByteArray avvio = QByteArray::fromHex(codice.toLatin1());
    const QByteArray ecu = ecusim::Profilo(QStringLiteral("principale"))->codiceEcu;
    ASSERT_NE(avvio, ecu);
    EXPECT_EQ(ecu::images::LeggoSoftwareS19(immagine), QString::fromLatin1(consegna::Software));
    const QString guida = GuidaSimulatore();
    const QString frase = QStringLiteral("the image starts with the start code %1 and the identifier of `%2`, `%3`, where the "
                                         "simulator's own image starts %4")
                              .arg(Byte(avvio), QString::fromLatin1(consegna::FileSoftware), QString::fromLatin1(consegna::Software),
                                   Byte(ecu));
    EXPECT_TRUE(guida.contains(frase)) << frase.toStdString();
}
