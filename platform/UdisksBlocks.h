#pragma once

// What udisks, the desktop's disk service, states of a block device: the
// file system UUID of its Block interface ("IdUUID", the very text udev and
// blkid give), asked over D-Bus as the desktop's file manager asks, without
// opening the device. Any user may read it, also where udev's links and
// database are out of this program's sight (a container with the system
// bus of its host).
//
// Each question waits a short while at most (`UdisksBus::timeoutMilliseconds`):
// callers ask on the GUI thread too. Where no bus or no udisks answers, the
// next questions on that bus go on at once for a minute instead of waiting
// again for each path. udisks is never started for the question.

#include <QString>

namespace kelvast::platform {

/// Where udisks is asked.
struct UdisksBus {
    enum class Kind {
        system, // the system bus, where udisks runs
        address, // the bus at `address` (a test's own)
        none, // nowhere: udisks is not asked
    };
    Kind kind = Kind::system;
    QString address;
    /// How long one question may wait for udisks' answer.
    int timeoutMilliseconds = 250;

    static UdisksBus systemBus() { return {}; }
    static UdisksBus at(const QString& address) { return {Kind::address, address}; }
    static UdisksBus nowhere() { return {Kind::none, {}}; }
};

/// The bus that questions without a bus of their own go to (the system bus
/// unless set; the tests' main sets `UdisksBus::nowhere()`, so no test asks
/// the machine's udisks).
void setDefaultUdisksBus(const UdisksBus& bus);
UdisksBus defaultUdisksBus();

/// The file system UUID udisks states for the block device `major`:`minor`,
/// whose device node is `/dev/<deviceName>` (its object is looked up by that
/// name and taken only when its device number is that one, else found among
/// all of udisks' objects by the device number), as udisks states it. Empty
/// when udisks states none, does not know the device or does not answer.
QString udisksFileSystemUuid(int major, int minor, const QString& deviceName, const UdisksBus& bus);

/// The name of the object path element udisks gives a device name: letters
/// and digits as they are, every other byte as "_" and two hex digits
/// ("dm-0" is "dm_2d0").
QString udisksObjectName(const QString& deviceName);

} // namespace kelvast::platform
