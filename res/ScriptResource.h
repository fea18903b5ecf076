#ifndef RES_SCRIPTRESOURCE_H_
#define RES_SCRIPTRESOURCE_H_

// Where the executable carries the keloClient extension script: its numeric
// resource type and id. The worker finds the script there; res/resources.cmake
// reads both numbers from this file to bind it (and the host build to make its
// resource table), so this is their one definition.
#define KELO_SCRIPT_RESOURCE_TYPE 256
#define KELO_SCRIPT_RESOURCE_ID 1006

#endif  // RES_SCRIPTRESOURCE_H_
