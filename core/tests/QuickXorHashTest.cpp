#include "core/QuickXorHash.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

using namespace kelvast;

namespace {

struct QuickXorPublishedVector {
    int size;
    const char* input; // base64
    const char* digest; // base64
};

// The published test vectors of OneDrive's QuickXorHash (sizes 0–64, 111,
// 128, 222, 256, 333): input and digest in base64.
const QuickXorPublishedVector kQuickXorPublished[] = {
    {0, "", "AAAAAAAAAAAAAAAAAAAAAAAAAAA="},
    {1, "Sg==", "SgAAAAAAAAAAAAAAAQAAAAAAAAA="},
    {2, "tbQ=", "taAFAAAAAAAAAAAAAgAAAAAAAAA="},
    {3, "0pZP", "0rDEEwAAAAAAAAAAAwAAAAAAAAA="},
    {4, "jRRDVA==", "jaDAEKgAAAAAAAAABAAAAAAAAAA="},
    {5, "eAV52qE=", "eChAHrQRCgAAAAAABQAAAAAAAAA="},
    {6, "luBZlaT6", "lgBHFipBCn0AAAAABgAAAAAAAAA="},
    {7, "qaApEj66lw==", "qQBFCiTgA11cAgAABwAAAAAAAAA="},
    {8, "/aNzzCFPS/A=", "/RjFHJgRgicsAR4ACAAAAAAAAAA="},
    {9, "n6Neh7p6fFgm", "nxiFFw6hCz3wAQsmCQAAAAAAAAA="},
    {10, "J9iPGCbfZSTNyw==", "J8DGIzBggm+UgQTNUgYAAAAAAAA="},
    {11, "i+UZyUGJKh+ISbk=", "iyhHBpIRhESo4AOIQ0IuAAAAAAA="},
    {12, "h490d57Pqz5q2rtT", "h3gEHe7giWeswgdq3MYupgAAAAA="},
    {13, "vPgoDjOfO6fm71RxLw==", "vMAHChwwg0/s4BTmdQcV4vACAAA="},
    {14, "XoJ1AsoR4fDYJrDqYs4=", "XhBEHQSgjAiEAx7YPgEs1CEGZwA="},
    {15, "gQaybEqS/4UlDc8e4IJm", "gDCALNigBEn8oxAlZ8AzPAAOQZg="},
    {16, "2fuxhBJXtpWFe8dOfdGeHw==", "O9tHLAghgSvYohKFyMMxnNCHaHg="},
    {17, "XBV6YKU9V7yMakZnFIxIkuU=", "HbplHsBQih5cgReMQYMRzkABRiA="},
    {18, "XJZSOiNO2bmfKnTKD7fztcQX", "/6ZArHQwAidkIxefQgEdlPGAW8w="},
    {19, "g8VtAh+2Kf4k0kY5tzji2i2zmA==", "wDNrgwHWAVukwB8kg4YRcnALHIg="},
    {20, "T6LYJIfDh81JrAK309H2JMJTXis=", "zBTHrspn3mEcohlJdIUAbjGNaNg="},
    {21, "DWAAX5/CIfrmErgZa8ot6ZraeSbu", "LR2Z0PjuRYGKQB/mhQAuMrAGZbQ="},
    {22, "N9abi3qy/mC1THZuVLHPpx7SgwtLOA==", "1KTYttCBEen8Hwy1doId3ECFWDw="},
    {23, "LlUe7wHerLqEtbSZLZgZa9u0m7hbiFs=", "TqVZpxs3cN61BnuFvwUtMtECTGQ="},
    {24, "bU2j/0XYdgfPFD4691jV0AOUEUPR4Z5E", "bnLBiLpVgnxVkXhNsIAPdHAPLFQ="},
    {25, "lScPwPsyUsH2T1Qsr31wXtP55Wqbe47Uyg==", "VDMSy8eI26nBHCB0e8gVWPCKPsA="},
    {26, "rJaKh1dLR1k+4hynliTZMGf8Nd4qKKoZiAM=", "r7bjwkl8OYQeNaMcCY8fTmEJEmQ="},
    {27, "pPsT0CPmHrd3Frsnva1pB/z1ytARLeHEYRCo", "Rdg7rCcDomL59pL0s6GuTvqLVqQ="},
    {28, "wSRChaqmrsnMrfB2yqI43eRWbro+f9kBvh+01w==", "YTtloIi6frI7HX3vdLvE7I2iUOA="},
    {29, "apL67KMIRxQeE9k1/RuW09ppPjbF1WeQpTjSWtI=", "CIpedls+ZlSQ654fl+X26+Q7LVU="},
    {30, "53yx0/QgMTVb7OOzHRHbkS7ghyRc+sIXxi7XHKgT", "zfJtLGFgR9DB3Q64fAFIp+S5iOY="},
    {31, "PwXNnutoLLmxD8TTog52k8cQkukmT87TTnDipKLHQw==", "PTaGs7yV3FUyBy/SfU6xJRlCJlI="},
    {32, "NbYXsp5/K6mR+NmHwExjvWeWDJFnXTKWVlzYHoesp2E=", "wjuAuWDiq04qDt1R8hHWDDcwVoQ="},
    {33, "qQ70RB++JAR5ljNv3lJt1PpqETPsckopfonItu18Cr3E", "FkJaeg/0Z5+euShYlLpE2tJh+Lo="},
    {34, "RhzSatQTQ9/RFvpHyQa1WLdkr3nIk6MjJUma998YRtp44A==", "SPN2D29reImAqJezlqV2DLbi8tk="},
    {35, "DND1u1uZ5SqZVpRUk6NxSUdVo7IjjL9zs4A1evDNCDLcXWc=", "S6lBk2hxI2SWBfn7nbEl7D19UUs="},
    {36, "jEi62utFz69JMYHjg1iXy7oO6ZpZSLcVd2B+pjm6BGsv/CWi", "s0lYU9tr/bp9xsnrrjYgRS5EvV8="},
    {37, "hfS3DZZnhy0hv7nJdXLv/oJOtIgAuP9SInt/v8KeuO4/IvVh4A==", "CV+HQCdd2A/e/vdi12f2UU55GLA="},
    {38, "EkPQAC6ymuRrYjIXD/LT/4Vb+7aTjYVZOHzC8GPCEtYDP0+T3Nc=", "kE9H9sEmr3vHBYUiPbvsrcDgSEo="},
    {39, "vtBOGIENG7yQ/N7xNWPNIgy66Gk/I2Ur/ZhdFNUK9/1FCZuu/KeS", "+Fgp3HBimtCzUAyiinj3pkarYTk="},
    {40, "YnF4smoy9hox2jBlJ3VUa4qyCRhOZbWcmFGIiszTT4zAdYHsqJazyg==", "arkIn+ELddmE8N34J9ydyFKW+9w="},
    {41, "0n7nl3YJtipy6yeUbVPWtc2h45WbF9u8hTz5tNwj3dZZwfXWkk+GN3g=", "YJLNK7JR64j9aODWfqDvEe/u6NU="},
    {42, "FnIIPHayc1pHkY4Lh8+zhWwG8xk6Knk/D3cZU1/fOUmRAoJ6CeztvMOL", "22RPOylMtdk7xO/QEQiMli4ql0k="},
    {43, "J82VT7ND0Eg1MorSfJMUhn+qocF7PsUpdQAMrDiHJ2JcPZAHZ2nyuwjoKg==", "pOR5eYfwCLRJbJsidpc1rIJYwtM="},
    {44, "Zbu+78+e35ZIymV5KTDdub5McyI3FEO8fDxs62uWHQ9U3Oh3ZqgaZ30SnmQ=", "DbvbTkgNTgWRqRidA9r1jhtUjro="},
    {45, "lgybK3Da7LEeY5aeeNrqcdHvv6mD1W4cuQ3/rUj2C/CNcSI0cAMw6vtpVY3y", "700RQByn1lRQSSme9npQB/Ye+bY="},
    {46, "jStZgKHv4QyJLvF2bYbIUZi/FscHALfKHAssTXkrV1byVR9eACwW9DNZQRHQwg==", "uwN55He8xgE4g93dH9163xPew4U="},
    {47, "V1PSud3giF5WW72JB/bgtltsWtEB5V+a+wUALOJOGuqztzVXUZYrvoP3XV++gM0=", "U+3ZfUF/6mwOoHJcSHkQkckfTDA="},
    {48, "VXs4t4tfXGiWAL6dlhEMm0YQF0f2w9rzX0CvIVeuW56o6/ec2auMpKeU2VeteEK5", "sq24lSf7wXLH8eigHl07X+qPTps="},
    {49, "bLUn3jLH+HFUsG3ptWTHgNvtr3eEv9lfKBf0jm6uhpqhRwtbEQ7Ovj/hYQf42zfdtQ==", "uC8xrnopGiHebGuwgq607WRQyxQ="},
    {50, "4SVmjtXIL8BB8SfkbR5Cpaljm2jpyUfAhIBf65XmKxHlz9dy5XixgiE/q1lv+esZW/E=", "wxZ0rxkMQEnRNAp8ZgEZLT4RdLM="},
    {51, "pMljctlXeFUqbG3BppyiNbojQO3ygg6nZPeUZaQcVyJ+Clgiw3Q8ntLe8+02ZSfyCc39", "aZEPmNvOXnTt7z7wt+ewV7QGMlg="},
    {52, "C16uQlxsHxMWnV2gJhFPuJ2/guZ4N1YgmNvAwL1yrouGQtwieGx8WvZsmYRnX72JnbVtTw==", "QtlSNqXhVij64MMhKJ3EsDFB/z8="},
    {53, "7ZVDOywvrl3L0GyKjjcNg2CcTI81n2CeUbzdYWcZOSCEnA/xrNHpiK01HOcGh3BbxuS4S6g=", "4NznNJc4nmXeApfiCFTq/H5LbHw="},
    {54, "JXm2tTVqpYuuz2Cc+ZnPusUb8vccPGrzWK2oVwLLl/FjpFoxO9FxGlhnB08iu8Q/XQSdzHn+", "IwE5+2pKNcK366I2k2BzZYPibSI="},
    {55,
     "TiiU1mxzYBSGZuE+TX0l9USWBilQ7dEml5lLrzNPh75xmhjIK8SGqVAkvIMgAmcMB+raXdMPZg==", "yECGHtgR128ScP4XlvF96eLbIBE="},
    {56,
     "zz+Q4zi6wh0fCJUFU9yUOqEVxlIA93gybXHOtXIPwQQ44pW4fyh6BRgc1bOneRuSWp85hwlTJl8=", "+3Ef4D6yuoC8J+rbFqU1cegverE="},
    {57, "sa6SHK9z/G505bysK5KgRO2z2cTksDkLoFc7sv0tWBmf2G2mCiozf2Ce6EIO+W1fRsrrtn/eeOAV",
     "xZg1CwMNAjN0AIXw2yh4+1N3oos="},
    {58, "0qx0xdyTHhnKJ22IeTlAjRpWw6y2sOOWFP75XJ7cleGJQiV2kyrmQOST4DGHIL0qqA7sMOdzKyTViw==",
     "bS0tRYPkP1Gfc+ZsBm9PMzPunG8="},
    {59, "QuzaF0+5ooig6OLEWeibZUENl8EaiXAQvK9UjBEauMeuFFDCtNcGs25BDtJGGbX90gH4VZvCCDNCq4s=",
     "rggokuJq1OGNOfB6aDp2g4rdPgw="},
    {60, "+wg2x23GZQmMLkdv9MeAdettIWDmyK6Wr+ba23XD+Pvvq1lIMn9QIQT4Z7QHJE3iC/ZMFgaId9VAyY3d",
     "ahQbTmOdiKUNdhYRHgv5/Ky+Y6k="},
    {61, "y0ydRgreRQwP95vpNP92ioI+7wFiyldHRbr1SfoPNdbKGFA0lBREaBEGNhf9yixmfE+Azo2AuROxb7Yc7g==",
     "cJKFc0dXfiN4hMg1lcMf5E4gqvo="},
    {62, "LxlVvGXSQlSubK8r0pGf9zf7s/3RHe75a2WlSXQf3gZFR/BtRnR7fCIcaG//CbGfodBFp06DBx/S9hUV8Bk=",
     "NwuwhhRWX8QZ/vhWKWgQ1+rNomI="},
    {63, "L+LSB8kmGMnHaWVA5P/+qFnfQliXvgJW7d2JGAgT6+koi5NQujFW1bwQVoXrBVyob/gBxGizUoJMgid5gGNo",
     "ndX/KZBtFoeO3xKeo1ajO/Jy+rY="},
    {64, "Mb7EGva2rEE5fENDL85P+BsapHEEjv2/siVhKjvAQe02feExVOQSkfmuYzU/kTF1MaKjPmKF/w+cbvwfdWL8aQ==",
     "n1anP5NfvD4XDYWIeRPW3ZkPv1Y="},
    {111,
     "jyibxJSzO6ZiZ0O1qe3tG/bvIAYssvukh9suIT5wEy1JBINVgPiqdsTW0cOpP0aUfP7mgqLfADkzI/m/GgCuVhr8oFLrOCoTx1/"
     "psBOWwhltCbhUx51Icm9aH8tY4Z3ccU+6BKpYQkLCy0B/A9Zc",
     "hZfLIilSITC6N3e3tQ/iSgEzkto="},
    {128,
     "ikwCorI7PKWz17EI50jZCGbV9JU2E8bXVfxNMg5zdmqSZ2NlsQPp0kqYIPjzwTg1MBtfWPg53k0h0P2naJNEVgrqpoHTfV2b3pJ4m0zYPTJmUX4Bg"
     "/lOxcnCxAYKU29Y5F0U8Quz7ZXFBEweftXxJ7RS4r6N7BzJrPsLhY7hgck=",
     "imAoFvCWlDn4yVw3/oq1PDbbm6U="},
    {222,
     "PfxMcUd0vIW6VbHG/uj/Y0W6qEoKmyBD0nYebEKazKaKG+UaDqBEcmQjbfQeVnVLuodMoPp7P7TR1htX5n2VnkHh22xDyoJ8C/"
     "ZQKiSNqQfXvh83judf4RVr9exJCud8Uvgip6aVZTaPrJHVjQhMCp/"
     "dEnGvqg0oN5OVkM2qqAXvA0teKUDhgNM71sDBVBCGXxNOR2bpbD1iM4dnuT0ey4L+"
     "loXEHTL0fqMeUcEi2asgImnlNakwenDzz0x57aBwyq3AspCFGB1ncX4yYCr/OaCcS5OKi/00WH+wNQU3",
     "QX/YEpG0gDsmhEpCdWhsxDzsfVE="},
    {256,
     "qwGf2ESubE5jOUHHyc94ORczFYYbc2OmEzo+hBIyzJiNwAzC8PvJqtTzwkWkSslgHFGWQZR2BV5+"
     "uYTrYT7HVwRM40vqfj0dBgeDENyTenIOL1LHkjtDKoXEnQ0mXAHoJ8PjbNC93zi5TovVRXTNzfGEs5dpWVqxUzb5lc7dwkyvOluBw482mQ4xrzYyI"
     "Y1t+//"
     "OrNi1ObGXuUw2jBQOFfJVj2Y6BOyYmfB1y36eBxi3zxeG5d5NYjm2GSh6e08QMAwu3zrINcqIzLOuNIiGXBtl7DjKt7b5wqi4oFiRpZsCyx2smhSr"
     "drtK/CkdU6nDN+34vSR/M8rZpWQdBE7a8g==",
     "WYT9JY3JIo/pEBp+tIM6Gt2nyTM="},
    {333,
     "w0LGhqU1WXFbdavqDE4kAjEzWLGGzmTNikzqnsiXHx2KRReKVTxkv27u3UcEz9+lbMvYl4xFf2Z4aE1xRBBNd1Ke5C0zToSaYw5o4B/7X99nKK2/"
     "XaUX1byLow2aju2XJl2OpKpJg+tSJ2fmjIJTkfuYUz574dFX6/VXxSxwGH/xQEAKS5TCsBK3CwnuG1p5SAsQq3gGVozDWyjEBcWDMdy8/AIFrj/"
     "y03Lfc/"
     "RNRCQTAfZbnf2QwV7sluw4fH3XJr07UoD0YqN+7XZzidtrwqMY26fpLZnyZjnBEt1FAZWO7RnKG5asg8xRk9YaDdedXdQSJAOy6bWEWlABj+"
     "tVAigBxavaluUH8LOj+yfCFldJjNLdi90fVHkUD/m4Mr5OtmupNMXPwuG3EQlqWUVpQoYpUYKLsk7a5Mvg6UFkiH596y5IbJEVCI1Kb3D1",
     "e3+wo77iKcILiZegnzyUNcjCdoQ="},
};

QByteArray quickXorFromBase64(const char* text)
{
    return QByteArray::fromBase64(QByteArray(text));
}

// A deliberately plain model of the published algorithm: a 160-bit register;
// byte i of the stream is XORed in at bit offset 11·i mod 160 (bits wrapping
// from 159 to 0), and the stream length, little-endian, into bytes 12–19.
QuickXorDigest quickXorReference(const QByteArray& data)
{
    bool bits[160] = {};
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = std::uint8_t(data[i]);
        const std::size_t offset = (11 * std::size_t(i)) % 160;
        for (int j = 0; j < 8; ++j) {
            if (byte & (1u << j))
                bits[(offset + std::size_t(j)) % 160] ^= true;
        }
    }
    QuickXorDigest d;
    for (std::size_t q = 0; q < 160; ++q) {
        if (bits[q])
            d.bytes[q / 8] |= std::uint8_t(1u << (q % 8));
    }
    const auto length = std::uint64_t(data.size());
    for (int i = 0; i < 8; ++i)
        d.bytes[12 + std::size_t(i)] ^= std::uint8_t(length >> (8 * i));
    return d;
}

// Deterministic pseudo-random bytes (splitmix64).
QByteArray quickXorRandomBytes(qsizetype size, std::uint64_t seed)
{
    QByteArray out(size, Qt::Uninitialized);
    std::uint64_t state = seed;
    for (qsizetype i = 0; i < size; ++i) {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        out[i] = char(z ^ (z >> 31));
    }
    return out;
}

QuickXorDigest quickXorInBlocks(const QByteArray& data, qsizetype blockSize)
{
    QuickXorHash state;
    for (qsizetype i = 0; i < data.size(); i += blockSize)
        state.update(data.constData() + i, std::size_t(std::min(blockSize, data.size() - i)));
    return state.finalize();
}

} // namespace

TEST(QuickXorHashTest, WorkedValues)
{
    const QuickXorDigest empty = QuickXorHash::hash(QByteArray());
    EXPECT_EQ(empty, QuickXorDigest{});
    EXPECT_EQ(empty.hex(), QString(40, QLatin1Char('0')));
    EXPECT_EQ(empty.base64(), QString(27, QLatin1Char('A')) + QLatin1Char('='));

    const QuickXorDigest abc = QuickXorHash::hash(QByteArray("abc"));
    EXPECT_EQ(abc.hex(), QStringLiteral("6110c31800000000000000000300000000000000"));
    EXPECT_EQ(abc.base64(), QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAAA="));
}

TEST(QuickXorHashTest, PublishedVectorsInEveryBlockSize)
{
    for (const auto& v : kQuickXorPublished) {
        const QByteArray input = quickXorFromBase64(v.input);
        ASSERT_EQ(input.size(), v.size);
        const QString expected = QString::fromLatin1(v.digest);
        EXPECT_EQ(QuickXorHash::hash(input).base64(), expected) << "size " << v.size;
        EXPECT_EQ(quickXorReference(input).base64(), expected) << "plain model, size " << v.size;
        for (qsizetype block = 1; block <= 512; ++block) {
            const QString got = quickXorInBlocks(input, block).base64();
            if (got != expected) {
                ADD_FAILURE() << "size " << v.size << " block " << block;
                break;
            }
        }
    }
}

TEST(QuickXorHashTest, MatchesPlainModelForSizesAndBlockSizes)
{
    for (qsizetype size = 0; size <= 333; ++size) {
        const QByteArray data = quickXorRandomBytes(size, std::uint64_t(size) + 1);
        const QuickXorDigest expected = quickXorReference(data);
        ASSERT_EQ(QuickXorHash::hash(data), expected) << "size " << size;
        for (qsizetype block = 1; block <= 512; ++block) {
            if (quickXorInBlocks(data, block) != expected) {
                ADD_FAILURE() << "size " << size << " block " << block;
                break;
            }
        }
    }
}

TEST(QuickXorHashTest, LongStreamsFromUnalignedBuffersAndUnevenCuts)
{
    const QByteArray data = quickXorRandomBytes(20'000, 77);
    const QuickXorDigest expected = quickXorReference(data);
    for (int start = 0; start < 8; ++start) {
        // The same bytes at every offset from an 8-byte boundary.
        QByteArray shifted(start, 'x');
        shifted += data;
        QuickXorHash state;
        state.update(shifted.constData() + start, std::size_t(data.size()));
        EXPECT_EQ(state.finalize(), expected) << "offset " << start;
    }
    for (qsizetype block : {7, 160, 161, 1000, 4096, 333}) {
        EXPECT_EQ(quickXorInBlocks(data, block), expected) << "block " << block;
    }
    // Cuts of changing length.
    QuickXorHash state;
    qsizetype pos = 0;
    for (qsizetype step = 1; pos < data.size(); step = step * 7 % 997 + 1) {
        const qsizetype n = std::min(step, data.size() - pos);
        state.update(data.constData() + pos, std::size_t(n));
        pos += n;
    }
    EXPECT_EQ(state.finalize(), expected);
    EXPECT_EQ(state.length(), std::uint64_t(data.size()));
}

TEST(QuickXorHashTest, RepeatedBlockCancelsTheLanes)
{
    const QByteArray block = quickXorRandomBytes(160, 5);
    const QuickXorDigest twice = QuickXorHash::hash(block + block);
    QuickXorDigest onlyLength;
    onlyLength.bytes[12] = 64; // 320 = 0x140
    onlyLength.bytes[13] = 1;
    EXPECT_EQ(twice, onlyLength);

    const QuickXorDigest zeros160 = QuickXorHash::hash(QByteArray(160, '\0'));
    const QuickXorDigest zeros320 = QuickXorHash::hash(QByteArray(320, '\0'));
    EXPECT_NE(zeros160, zeros320);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(zeros160.bytes[i], zeros320.bytes[i]);
}

TEST(QuickXorHashTest, StateIsAValueAndFinalizeDoesNotConsumeIt)
{
    const QByteArray first = quickXorRandomBytes(250, 1);
    const QByteArray second = quickXorRandomBytes(90, 2);
    QuickXorHash state;
    state.update(first);
    const QuickXorDigest once = state.finalize();
    EXPECT_EQ(state.finalize(), once);

    QuickXorHash fork = state; // forks the computation
    fork.update(second);
    EXPECT_EQ(state.finalize(), once);
    EXPECT_EQ(fork.finalize(), QuickXorHash::hash(first + second));
    state.update(second);
    EXPECT_EQ(state.finalize(), fork.finalize());

    state.update(nullptr, 0);
    state.update(QByteArray());
    EXPECT_EQ(state.finalize(), fork.finalize());
    EXPECT_EQ(state.length(), 340u);
}

TEST(QuickXorHashTest, LanesHoldTheXorByPosition)
{
    QuickXorHash state;
    state.update(QByteArray("\x01\x02", 2));
    state.update(QByteArray(158, '\0'));
    state.update(QByteArray("\x10\x20", 2));
    EXPECT_EQ(state.lanes()[0], 0x11);
    EXPECT_EQ(state.lanes()[1], 0x22);
    EXPECT_EQ(state.lanes()[2], 0);
    EXPECT_EQ(state.length(), 162u);
}

TEST(QuickXorHashTest, AnyByteRangeCanBeFed)
{
    const QByteArray data = quickXorRandomBytes(400, 9);
    const QuickXorDigest expected = QuickXorHash::hash(data);
    const std::string text(data.constData(), std::size_t(data.size()));
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    const std::list<char> list(data.begin(), data.end());
    QuickXorHash a, b, c, d;
    a.update(text);
    b.update(bytes);
    c.update(list);
    d.update(std::as_bytes(std::span(text.data(), text.size())));
    EXPECT_EQ(a.finalize(), expected);
    EXPECT_EQ(b.finalize(), expected);
    EXPECT_EQ(c.finalize(), expected);
    EXPECT_EQ(d.finalize(), expected);
    EXPECT_EQ(QuickXorHash::hash(std::span<const std::uint8_t>(bytes)), expected);
}

TEST(QuickXorHashTest, DigestEqualityAndHash)
{
    const QuickXorDigest a = QuickXorHash::hash(QByteArray("abc"));
    const QuickXorDigest b = QuickXorHash::hash(QByteArray("abd"));
    EXPECT_EQ(a, QuickXorHash::hash(QByteArray("abc")));
    EXPECT_NE(a, b);
    EXPECT_EQ(qHash(a), qHash(QuickXorHash::hash(QByteArray("abc"))));
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(QuickXorHashTest, FingerprintFromDigestText)
{
    const Fingerprint upper(10, QStringLiteral("6110C31800000000000000000300000000000000"));
    const Fingerprint lower(10, QStringLiteral("6110c31800000000000000000300000000000000"));
    EXPECT_EQ(upper.digest, lower.digest);
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(qHash(upper), qHash(lower));
    EXPECT_EQ(upper.shortText(), QStringLiteral("6110c318"));
    EXPECT_EQ(Fingerprint(10, QuickXorHash::hash(QByteArray("abc"))), lower);
    EXPECT_NE(Fingerprint(11, QStringLiteral("6110c31800000000000000000300000000000000")), lower);
    EXPECT_NE(Fingerprint(10, QStringLiteral("7110c31800000000000000000300000000000000")), lower);
}

TEST(QuickXorHashTest, FingerprintFromCloudBase64)
{
    const auto zero = Fingerprint::fromQuickXorBase64(0, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA="));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->digest, QString(40, QLatin1Char('0')));
    EXPECT_EQ(zero->size, 0);

    const auto abc = Fingerprint::fromQuickXorBase64(3, QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAAA="));
    ASSERT_TRUE(abc);
    EXPECT_EQ(*abc, Fingerprint(3, QuickXorHash::hash(QByteArray("abc"))));

    const QString sixteen = QString::fromLatin1(QByteArray(16, '\x05').toBase64());
    const QString thirtyTwo = QString::fromLatin1(QByteArray(32, '\x05').toBase64());
    const QString refused[] = {
        sixteen,
        thirtyTwo,
        QString(),
        QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAAA"), // no padding
        QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAAA=="), // too long
        QStringLiteral(" YRDDGAAAAAAAAAAAAwAAAAAAAAA="), // blank
        QStringLiteral("YRDDGAAAAAAAAAAAA\nwAAAAAAAAA="), // line break
        QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAA-="), // outside the alphabet
        QStringLiteral("YRDDGAAAAAAA=AAAAwAAAAAAAAAA"), // padding inside
        QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAAÄ="),
        QStringLiteral("YRDDGAAAAAAAAAAAAwAAAAAAAAAA"), // 28 letters: 21 bytes
    };
    for (const QString& text : refused)
        EXPECT_FALSE(Fingerprint::fromQuickXorBase64(1, text)) << text.toStdString();

    // Every byte value in every position, through the whole alphabet.
    std::mt19937 random(20);
    for (int round = 0; round < 2000; ++round) {
        QByteArray raw(20, Qt::Uninitialized);
        for (char& byte : raw)
            byte = char(round < 256 ? round : int(random() % 256));
        const auto decoded = Fingerprint::fromQuickXorBase64(7, QString::fromLatin1(raw.toBase64()));
        ASSERT_TRUE(decoded) << raw.toBase64().toStdString();
        EXPECT_EQ(decoded->digest, QString::fromLatin1(raw.toHex())) << raw.toBase64().toStdString();
    }
}
