#!/usr/bin/env python3
"""Counts the faces of the central model and what they hand out.

A face is an interface class with pure virtual functions. For the faces
`AppModel` inherits (its base list in `Quorvel/AppModel/AppModel.h`, with
the faces those derive from) and the faces the modules implement themselves
(`MODULE_FACES`), it prints each face's functions and those that
return a whole service: a reference or pointer to a class of the tree that
is a `QObject` (declared with `Q_OBJECT`), or to another face. A function
that returns the face's own object for a weak pointer (`…ModelObject()`,
`QObject*`) is not counted. With `--folders` it also prints the folders
outside the card road that include one of the road's headers other than its
faces and small value headers (`CardRoadModel.h`, `CardInReachModel.h`,
`NightCardRoad.h`, `UnreleasedCardModel.h`, `CardSheetState.h`,
`CardSheetSetting.h`).

    python3 scripts/face-counts.py --root .
"""

import argparse
import pathlib
import re
import sys

FACE_OWN_HEADERS = {"CardRoadModel.h", "NightCardRoad.h", "UnreleasedCardModel.h", "CardSheetState.h",
                    "CardSheetSetting.h", "CardInReachModel.h"}
# The faces a module implements itself, counted beside the inherited ones.
MODULE_FACES = ["CardRoadModel", "CardSessionModel", "NightCardRoad", "OrganizePageModel", "LibraryMoveModel",
                "CollectionFactsModel", "RecordingUsesModel", "RecordingCopiesModel", "PhonePairingModel",
                "PostPublishingModel", "InstagramConnectionModel", "PostExportsModel", "GridWindowModel",
                "SidebarListsModel", "SidebarRowsModel", "SidebarPrompts", "UnreleasedCardModel",
                "CopyCountsModel", "CardInReachModel", "RejectSuggestionsModel", "AdventurePlansModel",
                "OrganizeFactsModel", "NightRunModel", "RoutingModel", "BrandsModel", "ExportWatchModel",
                "UnsplashStudioModel", "HandoffModel", "AutomationModel", "AutomationLibraryModel",
                "AutomationHandoffModel", "ManualCollectionsModel", "RatingReadingsModel",
                "EditedVersionsModel", "BrandDraftsModel", "BrandSetupModel", "NoticeModel",
                "NoticeAnswerModel", "OneDriveModel", "PostPrepModel", "TodayWindowModel", "MakerAccountModel",
                "LibraryWindowModel", "AssignmentReadingsModel", "AssignmentCommandsModel",
                "AssignmentBoardsModel", "AssignmentPageChoicesModel", "CloudOrderModel", "NightOrganizeModel",
                "WorkAccountModel", "TeamProjectsModel", "CloudTargetsModel", "AutomationServerModel",
                "EditsConnectionModel", "ExportWatchSettingsModel", "SetupWindowModel", "LibraryReadingsModel",
                "UnsplashMarksModel", "WorkflowReadingsModel", "AdventureWindowModel", "SetupJourneyModel",
                "SetupPlacesModel", "UnsplashAccountModel", "LibraryItemsModel", "TripArrangingModel",
                "ProjectListModel", "PlanWindowModel", "BrandChangesModel", "ProjectChangesModel",
                "ReelHandoffModel", "CopyRunModel", "WorkingModeModel", "SelectionRequestModel", "SetupModel",
                "AppNoticesModel", "NavigationModel", "GroupChangesModel", "RatingChangesModel",
                "GridZoomModel", "CollectionChangesModel", "TeamPostsModel", "TeamPostWorkModel",
                "TeamConnectingModel", "AssignmentHandoffModel", "AssignmentDisplayModel",
                "AssignmentChangesModel", "TodayModel", "TrayStatusModel", "AdventureModel", "ContentPlanModel"]


def strip_comments(text: str) -> str:
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def class_bodies(root: pathlib.Path):
    """Yields (name, header, body) for every class defined in a header."""
    for header in sorted(root.glob("Quorvel/**/*.h")):
        if "/tests/" in header.as_posix():
            continue
        text = strip_comments(header.read_text(encoding="utf-8", errors="replace"))
        for match in re.finditer(r"\bclass\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{", text):
            depth, start = 1, match.end()
            index = start
            while depth and index < len(text):
                if text[index] == "{":
                    depth += 1
                elif text[index] == "}":
                    depth -= 1
                index += 1
            yield match.group(1), header, text[start : index - 1]


def inherited_faces(root: pathlib.Path) -> list:
    text = strip_comments((root / "Quorvel/AppModel/AppModel.h").read_text(encoding="utf-8"))
    match = re.search(r"class\s+AppModel\s*:(.*?)\{", text, flags=re.S)
    if not match:
        sys.exit("face-counts: no AppModel class")
    bases = re.findall(r"public\s+([\w:]+)", match.group(1))
    return [base for base in bases if base != "QObject"]


def with_their_bases(faces: list, classes: dict) -> list:
    """The faces and, after each, the faces it derives from: a face's base
    comes with it into `AppModel`."""
    result = []
    pending = list(faces)
    while pending:
        face = pending.pop(0)
        if face in result:
            continue
        result.append(face)
        if face not in classes:
            continue
        header = classes[face][0]
        text = strip_comments(header.read_text(encoding="utf-8", errors="replace"))
        match = re.search(r"\bclass\s+" + re.escape(face) + r"\s*:([^{;]*)\{", text)
        if match:
            bases = [base.split("::")[-1] for base in re.findall(r"public\s+([\w:]+)", match.group(1))]
            pending[0:0] = [base for base in bases if base != "QObject"]
    return result


def virtual_functions(body: str) -> list:
    """The declarations of the pure virtual functions, one string each."""
    found = []
    for match in re.finditer(r"\bvirtual\b([^;{]*?)=\s*0\s*;", body, flags=re.S):
        found.append(" ".join(match.group(1).split()))
    return found


def returned_class(declaration: str):
    """The class a declaration returns by reference or pointer, or None."""
    head = declaration.split("(", 1)[0]
    match = re.match(r"(?:const\s+)?([\w:]+)\s*([&*])\s*\w+$", head.strip())
    if not match:
        return None
    return match.group(1).split("::")[-1]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--folders", action="store_true")
    args = parser.parse_args()
    root = pathlib.Path(args.root)

    classes = {}
    qobjects = set()
    for name, header, body in class_bodies(root):
        classes.setdefault(name, (header, body))
        if "Q_OBJECT" in body:
            qobjects.add(name)

    faces = with_their_bases(inherited_faces(root), classes)
    listed = list(faces) + [face for face in MODULE_FACES if face not in faces]
    face_names = {name for name, (_, body) in classes.items() if virtual_functions(body)}
    total_functions = total_services = 0
    for face in listed:
        if face not in classes:
            print(f"{face}: not found")
            continue
        header, body = classes[face]
        functions = virtual_functions(body)
        services = []
        for declaration in functions:
            returned = returned_class(declaration)
            if returned is None or returned == "QObject":
                continue
            if returned in qobjects or (returned in face_names and returned != face):
                services.append(declaration)
        if face in faces:
            total_functions += len(functions)
            total_services += len(services)
        inherited = "inherited" if face in faces else "own"
        print(f"{face} ({header.relative_to(root)}, {inherited}): {len(functions)} functions, "
              f"{len(services)} return a service")
    print(f"faces AppModel inherits: {len(faces)}")
    print(f"their functions: {total_functions}, returning a service: {total_services}")

    if args.folders:
        outside = set()
        for source in sorted(root.glob("Quorvel/**/*")):
            if source.suffix not in {".h", ".cpp"} or "/tests/" in source.as_posix():
                continue
            folder = source.parent.relative_to(root / "Quorvel").as_posix()
            if folder == "CardRoad":
                continue
            text = source.read_text(encoding="utf-8", errors="replace")
            for included in re.findall(r'#include\s+[<"]Quorvel/CardRoad/(\w+\.h)[>"]', text):
                if included not in FACE_OWN_HEADERS:
                    outside.add(folder)
        print(f"folders including the road's internals: {len(outside)}: {', '.join(sorted(outside))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
