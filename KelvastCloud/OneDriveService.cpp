#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/TeamService.h"
#include "KelvastCloud/WorkCloudService.h"
