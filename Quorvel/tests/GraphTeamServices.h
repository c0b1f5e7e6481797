#pragma once

// The model's own services for the team tests that run end to end: no disk
// is scanned, the library is ready, and the personal OneDrive talks to a fake
// Microsoft Graph on 127.0.0.1 with a token only the test knows.

#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "platform/Defaults.h"
#include "testsupport/FakeGraph.h"

#include <QDateTime>

#include <memory>

namespace quorvel::testing {

class GraphTeamServices : public AppServices {
public:
    explicit GraphTeamServices(const kelvast::test::FakeGraph& graph) : m_graph(graph) {}

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override { return std::make_unique<ReadyLibrary>(); }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        kelvast::OneDriveService::Setup setup;
        setup.defaults = &kelvast::platform::Defaults::standard();
        setup.tokenStore = std::make_shared<kelvast::InMemoryTokenStore>(kelvast::OAuthTokens{
            QStringLiteral("token-1"), QStringLiteral("erneuern"), QDateTime::currentDateTimeUtc().addYears(10)});
        setup.http = kelvast::test::ownClient();
        setup.graphBaseURL = m_graph.baseURL();
        return std::make_unique<kelvast::OneDriveService>(std::move(setup));
    }

private:
    const kelvast::test::FakeGraph& m_graph;
};

} // namespace quorvel::testing
