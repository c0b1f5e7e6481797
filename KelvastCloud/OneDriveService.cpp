#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TeamService.h"
#include "KelvastCloud/WorkCloudService.h"
#include "KelvastCloud/MorvaneAccountModel.h"
