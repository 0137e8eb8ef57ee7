#pragma once
// One declaration per component class: its content fields (read by the scene loader, written by the
// state dump, edited by the inspector) and its bindable operations (called by buttons and animation
// events, with an optional bool, int or string argument). Declared once, next to the class:
//
//   class Door : public eng::Component {
//       FACILITY_DECLARE(Door)
//   public:
//       bool isOpen = false;
//       void EventOpen();
//   };
//   FACILITY_REGISTER(Door, eng::Component) {   // in Door.cpp
//       d.Field("isOpen", &Door::isOpen);
//       d.Op("EventOpen", &Door::EventOpen);
//   }
//
// This header brings the three parts a component's declaration uses: FieldCodec.h (how field types
// read and write), Operation.h (bindable operations) and ComponentRegistry.h (the classes).
#include "platform/content/ComponentRegistry.h"
#include "platform/content/FieldCodec.h"
#include "platform/content/Operation.h"
